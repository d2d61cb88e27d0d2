#include "view_page.h"

namespace devsim::view {

namespace {

// Every address the page uses is relative to its own, which carries the token.
constexpr std::string_view page = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>devsim view</title>
<link rel="icon" href="data:,">
<style>
  body { font: 14px sans-serif; margin: 16px; background: #f3f5f8; color: #1b1f24; }
  main { display: flex; gap: 24px; align-items: flex-start; }
  #device { background: #2b2f36; padding: 18px; border-radius: 18px; }
  #glass { position: relative; line-height: 0; }
  #screen { image-rendering: pixelated; cursor: crosshair; user-select: none; }
  #hold { position: absolute; left: 0; top: 0; pointer-events: none; }
  #keys { display: grid; grid-template-columns: repeat(3, 1fr); gap: 6px; margin-top: 12px; }
  #keys button { padding: 6px 4px; border-radius: 6px; border: 1px solid #88909b;
                 background: #e8ebef; font: inherit; }
  #keys button:active { background: #c9d3df; }
  #side { flex: 1; min-width: 320px; }
  #log { height: 70vh; overflow: auto; background: #fff; border: 1px solid #c5ccd5;
         padding: 6px; font: 12px monospace; white-space: pre; }
  #state { color: #5b6470; margin: 4px 0 8px; }
</style>
</head>
<body>
<main>
  <div id="device">
    <div id="glass"><img id="screen" alt="the device's screen" draggable="false"><canvas id="hold"></canvas></div>
    <div id="keys">
      <button data-key="left-soft" title="F1">left soft key</button>
      <button data-key="up" title="arrow up">&#9650;</button>
      <button data-key="right-soft" title="F2">right soft key</button>
      <button data-key="back" title="Escape">Back</button>
      <button data-key="enter" title="Enter">action</button>
      <button id="rotate" title="rotation">rotate</button>
      <span></span>
      <button data-key="down" title="arrow down">&#9660;</button>
      <span></span>
    </div>
    <p style="color:#c9d0d8">zoom
      <select id="zoom"><option>1</option><option selected>2</option><option>3</option><option>4</option></select></p>
  </div>
  <div id="side">
    <div id="state">connecting&hellip;</div>
    <div id="log" aria-label="the device's event log"></div>
  </div>
</main>
<script>
"use strict";
const screenImage = document.getElementById("screen");
const holdCanvas = document.getElementById("hold");
const zoomChoice = document.getElementById("zoom");
const logPane = document.getElementById("log");
const state = document.getElementById("state");
let screen = null;       // the last screen event
let received = 0;        // when it came, in page time
let zoom = Number(zoomChoice.value);

// Requests go to the device one after the other, in the order the hand made them.
let queue = Promise.resolve();
function send(path, body) {
  queue = queue.then(() => fetch(path, { method: "POST", body: JSON.stringify(body) }))
               .then(response => { if (!response.ok) state.textContent = path + ": the device refused (" + response.status + ")"; })
               .catch(() => { state.textContent = "the device is not there"; });
  return queue;
}

function showScreen() {
  if (!screen) return;
  screenImage.width = screen.width * zoom;
  screenImage.height = screen.height * zoom;
  screenImage.src = "screen.png?zoom=" + zoom + "&f=" + screen.fingerprint;
  // What the screen shows in words, top first, for who cannot see the picture.
  screenImage.alt = "the device's screen: " + screen.windows.map(window => window.text || window.class).join(", ");
  screenImage.dataset.windows = screen.windows.map(window => window.class).join(" ");
  holdCanvas.width = screenImage.width;
  holdCanvas.height = screenImage.height;
  drawHold();
}

// The ring of dots that lights up while a tap-and-hold is being recognised, as in the picture.
function drawHold() {
  const context = holdCanvas.getContext("2d");
  context.clearRect(0, 0, holdCanvas.width, holdCanvas.height);
  if (!screen || !screen.gesture) return;
  const hold = screen.gesture, unit = screen.dpi / 96;
  const elapsed = screen.time_ms - hold.down_time_ms + (performance.now() - received);
  const lit = Math.min(8, Math.max(0, Math.floor(elapsed * 8 / hold.delay_ms)));
  for (let dot = 0; dot < 8; ++dot) {
    const angle = -Math.PI / 2 + dot * 2 * Math.PI / 8;
    context.beginPath();
    context.arc((hold.x + 0.5 + Math.cos(angle) * 12 * unit) * zoom,
                (hold.y + 0.5 + Math.sin(angle) * 12 * unit) * zoom, 2.2 * unit * zoom, 0, 2 * Math.PI);
    context.fillStyle = dot < lit ? "#e0332e" : "#b5c4d6";
    context.fill();
  }
  if (lit < 8) requestAnimationFrame(drawHold);
}

const screenEvents = new EventSource("screen-events");
screenEvents.addEventListener("screen", message => {
  screen = JSON.parse(message.data);
  received = performance.now();
  state.textContent = "live: " + screen.width + " x " + screen.height;
  showScreen();
});
screenEvents.onerror = () => { state.textContent = "the device has stopped"; };

const logEvents = new EventSource("log-events");
logEvents.addEventListener("log", message => {
  const atEnd = logPane.scrollTop + logPane.clientHeight >= logPane.scrollHeight - 4;
  logPane.append(message.data + "\n");
  if (atEnd) logPane.scrollTop = logPane.scrollHeight;
});

// The mouse is the stylus: the device tells a tap, a double tap and a tap-and-hold apart by
// when the stylus goes down and up, so each is passed on as it happens.
function devicePoint(event) {
  const box = screenImage.getBoundingClientRect();
  return { x: Math.max(0, Math.min(screen.width - 1, Math.floor((event.clientX - box.left) / zoom))),
           y: Math.max(0, Math.min(screen.height - 1, Math.floor((event.clientY - box.top) / zoom))) };
}
let stylusDown = null;
screenImage.addEventListener("mousedown", event => {
  if (!screen || event.button !== 0) return;
  event.preventDefault();
  stylusDown = devicePoint(event);
  send("stylus", { action: "down", ...stylusDown });
});
window.addEventListener("mousemove", event => {
  if (!stylusDown) return;
  const point = devicePoint(event);
  if (point.x === stylusDown.x && point.y === stylusDown.y) return;
  stylusDown = point;
  send("stylus", { action: "move", ...point });
});
window.addEventListener("mouseup", event => {
  if (!stylusDown) return;
  stylusDown = null;
  send("stylus", { action: "up", ...devicePoint(event) });
});

document.querySelectorAll("#keys button[data-key]").forEach(button =>
  button.addEventListener("click", () => send("key", { key: button.dataset.key })));
document.getElementById("rotate").addEventListener("click", () => send("rotate", {}));
zoomChoice.addEventListener("change", () => { zoom = Number(zoomChoice.value); showScreen(); });

// The keyboard types into the focused control; a few keys stand for the device's own.
const keyNames = { ArrowUp: "up", ArrowDown: "down", Enter: "enter", Escape: "back", F1: "left-soft", F2: "right-soft" };
document.addEventListener("keydown", event => {
  if (event.target === zoomChoice || event.ctrlKey || event.altKey || event.metaKey) return;
  if (keyNames[event.key]) {
    event.preventDefault();
    send("key", { key: keyNames[event.key] });
  } else if (event.key === "Backspace") {
    event.preventDefault();
    send("type", { text: "\b" });
  } else if (event.key.length === 1) {
    event.preventDefault();
    send("type", { text: event.key });
  }
});
</script>
</body>
</html>
)page";

} // namespace

std::string_view view_page() {
    return page;
}

} // namespace devsim::view
