#!/bin/sh
# Installs or repairs Zelvano's unattended-access service on Linux: the
# desktop users' group, the data root, the systemd unit zelvano-hizmet.service
# (enabled and (re)started). Run as root; running it again changes nothing
# that is already right (the service is restarted, which is the repair).
#
#   hizmet-kur.sh [--host=ZelvanoApp] [--hizmet=zelvano-hizmet] [--sunucu=URL]
#                 [--grup=zelvano] [--kullanici=NAME]... [--veri-koku=/var/lib/Zelvano]
#                 [--birim-klasoru=/etc/systemd/system] [--sablon=FILE]
#
# The programs and the unit template are looked for next to this script (the
# package layout and the build folder), else in the repository's build/runner.
# Users named by --kullanici, and the user who ran it through pkexec or sudo,
# join the group; they reach the channel from their next login on.
set -eu

birim=zelvano-hizmet.service
dizin=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)

host=
hizmet=
sunucu=
grup=zelvano
kullanicilar=
veri=/var/lib/Zelvano
birim_klasoru=/etc/systemd/system
sablon=

hata() {
  echo "hizmet-kur.sh: $*" >&2
  exit 1
}

for a in "$@"; do
  case $a in
    --host=*) host=${a#--host=} ;;
    --hizmet=*) hizmet=${a#--hizmet=} ;;
    --sunucu=*) sunucu=${a#--sunucu=} ;;
    --grup=*) grup=${a#--grup=} ;;
    --kullanici=*) kullanicilar="$kullanicilar ${a#--kullanici=}" ;;
    --veri-koku=*) veri=${a#--veri-koku=} ;;
    --birim-klasoru=*) birim_klasoru=${a#--birim-klasoru=} ;;
    --sablon=*) sablon=${a#--sablon=} ;;
    -h | --yardim) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) hata "unknown argument: $a" ;;
  esac
done

ilk_bulunan() {
  for y in "$@"; do
    if [ -e "$y" ]; then
      echo "$y"
      return 0
    fi
  done
  echo "$1"
}

[ -n "$host" ] || host=$(ilk_bulunan "$dizin/ZelvanoApp" "$dizin/../build/runner/ZelvanoApp")
[ -n "$hizmet" ] || hizmet=$(ilk_bulunan "$dizin/zelvano-hizmet" "$dizin/../build/runner/zelvano-hizmet")
[ -n "$sablon" ] || sablon=$(ilk_bulunan "$dizin/zelvano-hizmet.service" "$dizin/../packaging/linux/zelvano-hizmet.service")

# The values end up inside a unit file: quotes, backslashes, "%" and "$" would
# change their meaning there, and "|" or "&" the substitution below.
guvenli() {
  case $2 in
    '' | *[!A-Za-z0-9\ _./:@+,=~?#-]*) hata "$1 has characters the unit file cannot carry: '$2'" ;;
  esac
}

mutlak() {
  case $2 in
    /*) ;;
    *) hata "$1 must be an absolute path: '$2'" ;;
  esac
}

[ "$(id -u)" -eq 0 ] || hata "must run as root (sudo or pkexec)"

[ -x "$host" ] || hata "application not found: $host (give --host=)"
[ -x "$hizmet" ] || hata "service program not found: $hizmet (give --hizmet=)"
[ -f "$sablon" ] || hata "unit template not found: $sablon"
host=$(readlink -f -- "$host")
hizmet=$(readlink -f -- "$hizmet")
for d in host:"$host" hizmet:"$hizmet" veri-koku:"$veri"; do
  mutlak "--${d%%:*}" "${d#*:}"
  guvenli "--${d%%:*}" "${d#*:}"
done
case $grup in
  '' | -* | *[!A-Za-z0-9_.-]*) hata "not a group name: '$grup'" ;;
esac
ekler=
if [ -n "$sunucu" ]; then
  guvenli --sunucu "$sunucu"
  ekler=" \"--sunucu=$sunucu\""
fi

# The group of the desktop users who may use the session channel.
if ! getent group "$grup" >/dev/null; then
  groupadd --system "$grup"
  echo "group $grup created"
fi

# Who ran us through pkexec or sudo wants to use it, most likely.
if [ -n "${PKEXEC_UID:-}" ]; then
  ad=$(getent passwd "$PKEXEC_UID" | cut -d: -f1 || true)
  [ -z "$ad" ] || kullanicilar="$kullanicilar $ad"
fi
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  kullanicilar="$kullanicilar $SUDO_USER"
fi
for k in $kullanicilar; do
  if ! id -- "$k" >/dev/null 2>&1; then
    echo "hizmet-kur.sh: no such user: $k" >&2
    continue
  fi
  if id -nG -- "$k" | tr ' ' '\n' | grep -qx -- "$grup"; then
    continue
  fi
  usermod -a -G "$grup" -- "$k"
  echo "$k joined $grup (from the next login on)"
done

# The data root: the service creates the channel folder in it.
if [ ! -d "$veri" ]; then
  mkdir -p -- "$veri"
  chmod 0755 -- "$veri"
fi
chmod go-w -- "$veri"

# The unit, replaced only when it changed.
mkdir -p -- "$birim_klasoru"
gecici=$(mktemp "$birim_klasoru/.$birim.XXXXXX")
trap 'rm -f -- "$gecici"' EXIT
sed -e "s|@HIZMET@|$hizmet|g" \
    -e "s|@UYGULAMA@|$host|g" \
    -e "s|@VERI_KOKU@|$veri|g" \
    -e "s|@GRUP@|$grup|g" \
    -e "s|@EKLER@|$ekler|g" \
    -- "$sablon" >"$gecici"
chmod 0644 -- "$gecici"
if cmp -s -- "$gecici" "$birim_klasoru/$birim"; then
  rm -f -- "$gecici"
else
  mv -f -- "$gecici" "$birim_klasoru/$birim"
  echo "installed $birim_klasoru/$birim"
fi
trap - EXIT

systemctl daemon-reload
systemctl enable "$birim"
systemctl restart "$birim"
echo "zelvano-hizmet is running; the session channel is $veri/oturum"
