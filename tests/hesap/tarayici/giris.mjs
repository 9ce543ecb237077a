// Plays the user in the browser: given the address the app opened, it checks
// that the app's loopback listener refuses a wrong state, signs in on the
// portal's page (a wrong password first) and lets the portal send the browser
// back to the app. Writes what it saw as JSON to ZELVANO_PW_SONUC.
import { chromium } from 'playwright-core';
import { renameSync, writeFileSync } from 'node:fs';

const adres = process.argv[2];
const sonucDosyasi = process.env.ZELVANO_PW_SONUC;
const sonuc = {};

const tarayici = await chromium.launch({
  executablePath: process.env.ZELVANO_PW_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  timeout: 60000,
});
try {
  const sayfa = await tarayici.newPage();
  sayfa.setDefaultTimeout(20000);
  const acilan = new URL(adres);
  const port = acilan.searchParams.get('port');
  const durum = acilan.searchParams.get('durum');
  sonuc.meydanUzunlugu = (acilan.searchParams.get('meydan') || '').length;

  // One character off: the listener answers 404 and keeps waiting.
  const yanlisDurum = durum.slice(0, -1) + (durum.endsWith('A') ? 'B' : 'A');
  const ret = await sayfa.goto(`http://127.0.0.1:${port}/tamam?durum=${encodeURIComponent(yanlisDurum)}&kod=sahte`);
  sonuc.yanlisDurum = ret.status();

  await sayfa.goto(adres);
  sonuc.formBasligi = await sayfa.title();
  await sayfa.fill('#eposta', process.env.ZELVANO_PW_EPOSTA);
  await sayfa.fill('#sifre', 'yanlis-parola');
  await Promise.all([sayfa.waitForLoadState('load'), sayfa.click('button[type=submit]')]);
  await sayfa.waitForSelector('#sifre');
  sonuc.yanlisParolaAdresi = new URL(sayfa.url()).pathname;
  sonuc.yanlisParolaHatasi = ((await sayfa.textContent('.hata')) || '').trim();

  await sayfa.fill('#eposta', process.env.ZELVANO_PW_EPOSTA);
  await sayfa.fill('#sifre', process.env.ZELVANO_PW_PAROLA);
  const donus = sayfa.waitForResponse((y) => {
    const u = new URL(y.url());
    return u.hostname === '127.0.0.1' && u.port === port && u.pathname === '/tamam';
  });
  await sayfa.click('button[type=submit]');
  const yanit = await donus;
  await sayfa.waitForLoadState('load');
  sonuc.donusDurumu = yanit.status();
  sonuc.donusAdresi = new URL(sayfa.url()).pathname;
  sonuc.donusDurumParametresi = new URL(sayfa.url()).searchParams.get('durum') === durum;
  sonuc.baslik = await sayfa.title();
  sonuc.h1 = ((await sayfa.textContent('h1')) || '').trim();
  sonuc.paragraf = ((await sayfa.textContent('p')) || '').trim();
  if (process.env.ZELVANO_PW_EKRAN) await sayfa.screenshot({ path: process.env.ZELVANO_PW_EKRAN });
} catch (e) {
  sonuc.hata = String(e && e.stack ? e.stack : e);
} finally {
  await tarayici.close();
  writeFileSync(sonucDosyasi + '.tmp', JSON.stringify(sonuc));
  renameSync(sonucDosyasi + '.tmp', sonucDosyasi);
}
