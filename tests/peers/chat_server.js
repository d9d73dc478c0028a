// The team-chat server for the client's socket tests: a real socket.io server on
// 127.0.0.1 and a port of the system's choosing, driven over stdin and reporting
// over stdout, one JSON object per line.
//
// Commands (stdin):
//   {"cmd": "accept", "tokens": ["t1", ...]}       tokens the auth check lets in
//   {"cmd": "emit", "event": "x", "payload": ...}  sends to every client; without
//                                                   "payload" the event has no argument
//   {"cmd": "drop"}                                 cuts every client's transport
// Reports (stdout): listening {port}, refused {token}, connection {token, transport},
// pong, subscribe {args}, typing {args}, disconnect {reason}.
"use strict";

const http = require("http");
const readline = require("readline");
const { Server } = require("socket.io");

const report = (fields) => process.stdout.write(JSON.stringify(fields) + "\n");

let accepted = new Set();
const httpServer = http.createServer();
// A short ping interval so a test sees several pings; a client that does not
// answer is dropped after pingInterval + pingTimeout. Arguments: pingInterval
// and pingTimeout in ms, for tests that need a connection a busy machine keeps.
const [pingInterval = 200, pingTimeout = 400] = process.argv.slice(2).map(Number);
const io = new Server(httpServer, { transports: ["websocket"], pingInterval, pingTimeout });

io.use((socket, next) => {
  const token = socket.handshake.auth ? socket.handshake.auth.token : undefined;
  if (accepted.has(token)) return next();
  report({ type: "refused", token: token === undefined ? null : token });
  next(new Error("unauthorized"));
});

io.on("connection", (socket) => {
  report({ type: "connection", token: socket.handshake.auth.token, transport: socket.conn.transport.name });
  socket.conn.on("heartbeat", () => report({ type: "pong" }));
  socket.on("subscribe", (...args) => report({ type: "subscribe", args }));
  socket.on("typing", (...args) => report({ type: "typing", args }));
  socket.on("disconnect", (reason) => report({ type: "disconnect", reason }));
});

const commands = {
  accept: (cmd) => { accepted = new Set(cmd.tokens); },
  emit: (cmd) => ("payload" in cmd ? io.emit(cmd.event, cmd.payload) : io.emit(cmd.event)),
  drop: () => { for (const socket of io.sockets.sockets.values()) socket.conn.close(); },
};

readline.createInterface({ input: process.stdin })
  .on("line", (line) => {
    const cmd = JSON.parse(line);
    commands[cmd.cmd](cmd);
  })
  // The test closes stdin (or goes away): stop.
  .on("close", () => process.exit(0));

httpServer.listen(0, "127.0.0.1", () => report({ type: "listening", port: httpServer.address().port }));
