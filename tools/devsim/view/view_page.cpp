/*
 * Holds the live view's whole client, markup, style and script, as one literal compiled into the
 * tool. A screen event replaces the script's `screen` object and showScreen lays everything out
 * from it: zoom, picture address, soft-key labels and the hold ring. Log events are appended to
 * their own pane. Input goes the other way, through send, whose promise chain starts a POST only
 * after the previous one has been answered, so a stylus down reaches the device before its move
 * and up. A failed request is caught inside the chain, so later ones still run.
 */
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
  html, body { height: 100%; margin: 0; }
  body { font: 14px sans-serif; background: #f3f5f8; color: #1b1f24; }
  /* The screen beside the log where both fit, the log below it on a narrow window; either way
     the log takes the rest of the window's height, so its last line is always in sight. */
  main { display: flex; gap: 16px; padding: 12px; box-sizing: border-box; height: 100%; }
  main.stacked { flex-direction: column; }
  #device { flex: none; align-self: flex-start; background: #2b2f36; padding: 18px; border-radius: 18px; }
  main.stacked #device { align-self: center; }
  #glass { position: relative; line-height: 0; }
  #screen { image-rendering: pixelated; cursor: crosshair; user-select: none; }
  #hold { position: absolute; left: 0; top: 0; pointer-events: none; }
  #keys { display: grid; grid-template-columns: repeat(3, 1fr); gap: 6px; margin-top: 12px; }
  #keys button { padding: 6px 4px; border-radius: 6px; border: 1px solid #88909b;
                 background: #e8ebef; font: inherit; overflow: hidden; text-overflow: ellipsis;
                 white-space: nowrap; }
  #keys button:active { background: #c9d3df; }
  #keys button.unlabelled { visibility: hidden; }
  #zoom-line { color: #c9d0d8; margin: 8px 0 0; line-height: normal; }
  #side { flex: 1 1 0; min-width: 0; min-height: 120px; display: flex; flex-direction: column; }
  #log { flex: 1 1 0; min-height: 0; overflow-y: auto; overflow-x: hidden; background: #fff;
         border: 1px solid #c5ccd5; padding: 6px; font: 12px monospace; white-space: pre-wrap;
         overflow-wrap: anywhere; }
  #state { color: #5b6470; margin: 4px 0 8px; }
  body.ended #state { color: #a3261f; font-weight: bold; }
  body.ended #screen { filter: grayscale(1) opacity(0.6); }
</style>
</head>
<body>
<main>
  <div id="device">
    <div id="glass"><img id="screen" alt="the device's screen" draggable="false"><canvas id="hold"></canvas></div>
    <div id="keys">
      <button data-key="left-soft" title="left soft key (F1)" class="unlabelled"></button>
      <button data-key="up" title="arrow up">&#9650;</button>
      <button data-key="right-soft" title="right soft key (F2)" class="unlabelled"></button>
      <button data-key="back" title="Escape">Back</button>
      <button data-key="enter" title="Enter">action</button>
      <button id="rotate" title="rotation">rotate</button>
      <span></span>
      <button data-key="down" title="arrow down">&#9660;</button>
      <span></span>
    </div>
    <p id="zoom-line">zoom
      <select id="zoom"><option>0.5</option><option selected>1</option><option>2</option><option>3</option><option>4</option></select></p>
  </div>
  <div id="side">
    <div id="state">connecting&hellip;</div>
    <div id="log" aria-label="the device's event log"></div>
  </div>
</main>
<script>
"use strict";
const page = document.querySelector("main");
const devicePanel = document.getElementById("device");
const screenImage = document.getElementById("screen");
const holdCanvas = document.getElementById("hold");
const zoomChoice = document.getElementById("zoom");
const logPane = document.getElementById("log");
const state = document.getElementById("state");
const softKeys = { left: document.querySelector("[data-key=left-soft]"),
                   right: document.querySelector("[data-key=right-soft]") };
let screen = null;       // the last screen event
let received = 0;        // when it came, in page time
let zoom = 1;
let chosenZoom = null;   // the zoom the person picked, once they have

// Requests go to the device one after the other, in the order the hand made them; a refusal
// shows the device's reason.
let queue = Promise.resolve();
function send(path, body) {
  queue = queue.then(() => fetch(path, { method: "POST", body: JSON.stringify(body) }))
               .then(response => response.ok ? null : response.text().then(reason => {
                 state.textContent = path + ": " + (reason || "the device refused (" + response.status + ")");
               }))
               .catch(() => { state.textContent = "the device is not there"; });
  return queue;
}

// The largest zoom at which the screen and a useful part of the log both fit in the window,
// beside each other where they can, the log below on a narrow window.
function fitZoom() {
  const room = { width: window.innerWidth - 24, height: window.innerHeight - 24 };
  const frame = { width: devicePanel.offsetWidth - screenImage.offsetWidth,
                  height: devicePanel.offsetHeight - screenImage.offsetHeight };
  const panel = z => ({ width: screen.width * z + frame.width, height: screen.height * z + frame.height });
  const besideLog = 16 + 280, belowLog = 16 + 100;
  const stacked = room.width < panel(1).width + besideLog;
  page.classList.toggle("stacked", stacked);
  if (chosenZoom !== null) return chosenZoom;
  for (const z of [4, 3, 2, 1, 0.5]) {
    const size = panel(z);
    if (stacked ? size.width <= room.width && size.height + belowLog <= room.height
                : size.width + besideLog <= room.width && size.height <= room.height) {
      return z;
    }
  }
  return 0.5;
}

function showScreen() {
  if (!screen) return;
  zoom = fitZoom();
  zoomChoice.value = String(zoom);
  screenImage.width = screen.width * zoom;
  screenImage.height = screen.height * zoom;
  screenImage.src = "screen.png?zoom=" + Math.max(1, Math.ceil(zoom)) + "&f=" + screen.fingerprint;
  // What the screen shows in words, top first, for who cannot see the picture.
  screenImage.alt = "the device's screen: " + screen.windows.map(window => window.text || window.class).join(", ");
  screenImage.dataset.windows = screen.windows.map(window => window.class).join(" ");
  for (const side of ["left", "right"]) {
    const label = screen.soft_keys ? screen.soft_keys[side] : null;
    softKeys[side].textContent = label || "";
    softKeys[side].classList.toggle("unlabelled", !label);
  }
  holdCanvas.width = screenImage.width;
  holdCanvas.height = screenImage.height;
  keepLogEnd();
  drawHold();
}

// The ring of dots that lights up while a tap-and-hold is being recognised, as in the picture:
// moved in from the screen's edges so that it stays whole.
function drawHold() {
  const context = holdCanvas.getContext("2d");
  context.clearRect(0, 0, holdCanvas.width, holdCanvas.height);
  if (!screen || !screen.gesture) return;
  const hold = screen.gesture, unit = screen.dpi / 96;
  const elapsed = screen.time_ms - hold.down_time_ms + (performance.now() - received);
  const lit = Math.min(8, Math.max(0, Math.floor(elapsed * 8 / hold.delay_ms)));
  const reach = (12 + 2.2) * unit;
  const inside = (at, side) => side < 2 * reach ? side / 2 : Math.min(Math.max(at, reach), side - reach);
  const centreX = inside(hold.x + 0.5, screen.width), centreY = inside(hold.y + 0.5, screen.height);
  for (let dot = 0; dot < 8; ++dot) {
    const angle = -Math.PI / 2 + dot * 2 * Math.PI / 8;
    context.beginPath();
    context.arc((centreX + Math.cos(angle) * 12 * unit) * zoom,
                (centreY + Math.sin(angle) * 12 * unit) * zoom, 2.2 * unit * zoom, 0, 2 * Math.PI);
    context.fillStyle = dot < lit ? "#e0332e" : "#b5c4d6";
    context.fill();
  }
  if (lit < 8) requestAnimationFrame(drawHold);
}

const screenEvents = new EventSource("screen-events");
const logEvents = new EventSource("log-events");
screenEvents.addEventListener("screen", message => {
  screen = JSON.parse(message.data);
  received = performance.now();
  state.textContent = "live: " + screen.width + " x " + screen.height;
  showScreen();
});
// The device has stopped: the view says so and asks no more.
function ended() {
  screenEvents.close();
  logEvents.close();
  document.body.classList.add("ended");
  state.textContent = "The device has stopped, and with it this view. Start it again and run devsim view for a new one.";
}
screenEvents.addEventListener("closed", ended);
logEvents.addEventListener("closed", ended);
screenEvents.onerror = () => { if (!document.body.classList.contains("ended")) state.textContent = "the device does not answer"; };

// The log keeps its newest line in sight, through new lines and a window resized, until the
// person scrolls back; scrolled to the end again, it follows once more.
let followLog = true;
logPane.addEventListener("scroll", () => {
  followLog = logPane.scrollTop + logPane.clientHeight >= logPane.scrollHeight - 4;
});
function keepLogEnd() {
  if (followLog) logPane.scrollTop = logPane.scrollHeight;
}
logEvents.addEventListener("log", message => {
  logPane.append(message.data + "\n");
  keepLogEnd();
});
window.addEventListener("resize", showScreen);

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
zoomChoice.addEventListener("change", () => { chosenZoom = Number(zoomChoice.value); showScreen(); });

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

// The route that serves this sits at a path ending in a slash, which the page needs: "screen.png"
// then resolves to /TOKEN/screen.png. The picture's address carries the screen's fingerprint so
// that a changed screen gives a new address and the browser fetches again. Its zoom is rounded up
// to a whole number because the route reads an integer of at least 1: at 0.5 the page asks for
// zoom=1 and the image's width and height halve it. On "closed" the page closes both event
// sources, since a browser reconnects an EventSource whose stream merely ends.
std::string_view view_page() {
    // The view points at static storage, so it stays valid for the whole run; the text must not
    // contain the raw literal's closing delimiter. Mouse positions are divided by the zoom and
    // clamped: 101 pixels into the picture at zoom 2 is device pixel 50, and a release outside the
    // picture lands on its edge. The hold ring adds page time to device time: an event at 1100 ms
    // for a stylus down at 1000, drawn 300 ms after it came, gives 400 ms, which with a delay of
    // 800 lights 4 of the 8 dots.
    return page;
}

} // namespace devsim::view
