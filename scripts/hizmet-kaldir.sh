#!/bin/sh
# Removes Zelvano's unattended-access service on Linux: stops and disables
# zelvano-hizmet.service, removes its unit and the session channel folder (while
# that folder exists, the application starts as the interface of a service).
# Running it again does nothing more. Run as root.
#
#   hizmet-kaldir.sh [--veri-koku=/var/lib/Zelvano] [--birim-klasoru=/etc/systemd/system]
#                    [--grup=zelvano] [--grubu-sil] [--verileri-sil]
#
# --grubu-sil also deletes the group; --verileri-sil the whole data root,
# including the system-mode process's device identity.
set -eu

birim=zelvano-hizmet.service
veri=/var/lib/Zelvano
birim_klasoru=/etc/systemd/system
grup=zelvano
grubu_sil=0
verileri_sil=0

hata() {
  echo "hizmet-kaldir.sh: $*" >&2
  exit 1
}

for a in "$@"; do
  case $a in
    --veri-koku=*) veri=${a#--veri-koku=} ;;
    --birim-klasoru=*) birim_klasoru=${a#--birim-klasoru=} ;;
    --grup=*) grup=${a#--grup=} ;;
    --grubu-sil) grubu_sil=1 ;;
    --verileri-sil) verileri_sil=1 ;;
    -h | --yardim) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) hata "unknown argument: $a" ;;
  esac
done

case $veri in
  /?*) ;;
  *) hata "--veri-koku must be an absolute path other than /: '$veri'" ;;
esac
case $grup in
  '' | -* | *[!A-Za-z0-9_.-]*) hata "not a group name: '$grup'" ;;
esac
[ "$(id -u)" -eq 0 ] || hata "must run as root (sudo or pkexec)"

if [ -e "$birim_klasoru/$birim" ]; then
  systemctl disable --now "$birim"
  rm -f -- "$birim_klasoru/$birim"
  systemctl daemon-reload
  echo "removed $birim_klasoru/$birim"
fi

if [ -e "$veri/oturum" ] || [ -L "$veri/oturum" ]; then
  rm -rf -- "$veri/oturum"
  echo "removed $veri/oturum"
fi
if [ "$verileri_sil" = 1 ] && [ -e "$veri" ]; then
  rm -rf -- "$veri"
  echo "removed $veri"
fi

if [ "$grubu_sil" = 1 ] && getent group "$grup" >/dev/null; then
  groupdel "$grup"
  echo "group $grup deleted"
fi
