// Conformance of the reference server's hub with the official SignalR
// JavaScript client: negotiation, invocations with completion, server
// events, and an automatic reconnect after the server closed a silent
// connection. Usage: node test.mjs <server-url>
import * as signalR from "@microsoft/signalr";
import crypto from "node:crypto";
import assert from "node:assert/strict";

const url = process.argv[2];
if (!url) {
  console.error("usage: node test.mjs <server-url>");
  process.exit(2);
}
const LABEL = "zelvano-kimlik|";
const overall = setTimeout(() => {
  console.error("FAIL: time-out");
  process.exit(1);
}, 40000);

async function register(name) {
  const { publicKey, privateKey } = crypto.generateKeyPairSync("ed25519");
  const raw = publicKey.export({ format: "der", type: "spki" }).subarray(12);
  const res = await fetch(url + "/api/cihaz/kayit", {
    method: "POST",
    headers: { "Content-Type": "application/json", "Accept-Language": "tr" },
    body: JSON.stringify({
      acikAnahtar: raw.toString("base64"),
      ad: name,
      platform: 5,
      isletimSistemi: "Linux",
      istemciSurumu: "0.1.0",
    }),
  });
  const body = await res.json();
  assert.equal(res.status, 200);
  assert.equal(body.success, true);
  assert.match(body.data.cihazNo, /^\d{9}$/);
  return { no: body.data.cihazNo, privateKey };
}

function sign(device, challenge) {
  return crypto.sign(null, Buffer.from(LABEL + device.no + "|" + challenge, "utf8"), device.privateKey).toString("base64");
}

function waiter() {
  const queues = new Map();
  const waiting = new Map();
  return {
    push(name, args) {
      const w = waiting.get(name);
      if (w && w.length) w.shift()(args);
      else {
        if (!queues.has(name)) queues.set(name, []);
        queues.get(name).push(args);
      }
    },
    next(name, ms = 10000) {
      const q = queues.get(name);
      if (q && q.length) return Promise.resolve(q.shift());
      return new Promise((resolve, reject) => {
        const t = setTimeout(() => reject(new Error("no event " + name)), ms);
        if (!waiting.has(name)) waiting.set(name, []);
        waiting.get(name).push((a) => {
          clearTimeout(t);
          resolve(a);
        });
      });
    },
  };
}

function build(keepAliveMs, events) {
  const c = new signalR.HubConnectionBuilder()
    .withUrl(url + "/hubs/sinyal?dil=tr", { transport: signalR.HttpTransportType.WebSockets })
    .withAutomaticReconnect([0, 200, 500, 1000, 2000])
    .configureLogging(signalR.LogLevel.Warning)
    .build();
  c.keepAliveIntervalInMilliseconds = keepAliveMs;
  c.serverTimeoutInMilliseconds = 60000;
  for (const e of ["BaglantiIstegi", "DogrulamaMesaji", "BaglantiKabulEdildi", "Sinyal", "OturumBitti",
                   "BaglantiReddedildi", "KimlikIptal", "KimlikBaskaBaglantida"]) {
    c.on(e, (...args) => events.push(e, args));
  }
  c.onreconnecting(() => events.push("reconnecting", []));
  c.onreconnected(() => events.push("reconnected", []));
  return c;
}

async function prove(conn, device, method) {
  const challenge = await conn.invoke("KimlikSorusuAl", device.no);
  assert.equal(typeof challenge, "string");
  const reply = await conn.invoke(method, sign(device, challenge));
  assert.deepEqual(reply, { basarili: true });
}

const host = await register("uyum-host");
const viewer = await register("uyum-izleyici");

// The host goes quiet after start (long keep-alive), so the server closes it
// after its short silence time-out and the client reconnects on its own.
const hostEvents = waiter();
const hostConn = build(600000, hostEvents);
await hostConn.start();
assert.equal(hostConn.state, signalR.HubConnectionState.Connected);
await prove(hostConn, host, "CihazKimlikDogrula");

await assert.rejects(hostConn.invoke("YokBoyleBirYontem"), /Unknown hub method/);
await assert.rejects(hostConn.invoke("Kabul", 42), /Geçersiz argümanlar/);

const viewerEvents = waiter();
const viewerConn = build(300, viewerEvents);
await viewerConn.start();
await prove(viewerConn, viewer, "IstemciKimlikDogrula");

const request = await viewerConn.invoke("BaglantiIste", host.no.slice(0, 3) + " " + host.no.slice(3));
assert.equal(request.basarili, true);
const sid = request.oturumKimligi;
const [incoming] = await hostEvents.next("BaglantiIstegi");
assert.equal(incoming.oturumKimligi, sid);
assert.equal(incoming.istemciCihazNo, viewer.no);
assert.equal(incoming.istemciAdi, "uyum-izleyici");

await hostConn.invoke("DogrulamaMesaji", sid, JSON.stringify({ t: "soru", n: "bm9uY2U=" }));
const [qSid, qText] = await viewerEvents.next("DogrulamaMesaji");
assert.equal(qSid, sid);
assert.equal(JSON.parse(qText).t, "soru");

assert.deepEqual(await hostConn.invoke("Kabul", sid), { basarili: true });
const [aSid] = await viewerEvents.next("BaglantiKabulEdildi");
assert.equal(aSid, sid);
await hostEvents.next("BaglantiKabulEdildi");

await hostConn.invoke("Sinyal", sid, "offer", "v=0 offer");
const offer = await viewerEvents.next("Sinyal");
assert.deepEqual(offer, [sid, "offer", "v=0 offer"]);

// Server-initiated close of the silent host connection, then the automatic reconnect.
await hostEvents.next("reconnecting", 15000);
await hostEvents.next("reconnected", 15000);
assert.equal(hostConn.state, signalR.HubConnectionState.Connected);
await prove(hostConn, host, "CihazKimlikDogrula");

// The session followed the host to its new connection.
await viewerConn.invoke("Sinyal", sid, "answer", "v=0 answer");
const answer = await hostEvents.next("Sinyal");
assert.deepEqual(answer, [sid, "answer", "v=0 answer"]);

await viewerConn.invoke("Bitir", sid, "KullaniciKapatti");
const ended = await hostEvents.next("OturumBitti");
assert.deepEqual(ended, [sid, "KullaniciKapatti"]);

await viewerConn.stop();
await hostConn.stop();
clearTimeout(overall);
console.log("signalr-uyum: 1 passed, 0 failed");
