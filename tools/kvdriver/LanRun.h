#pragma once
// The driver's LAN session over sockets, one machine per process. The host saves the running
// world as a LAN game and loads it back, keeping its files for the joining clients (so every
// machine runs the world loaded from the same bytes), publishes the game and waits until each
// client has received it; then it starts the game and runs frames of 20 ms in lockstep: a frame
// ends when its time step has come back through the network and run. A client searches the
// address given, joins the game found and runs what the host sends until the host stops time.
//
// Every machine prints its digest at the same points of the command stream, one line each:
//   lan sync <round> step <steps> tick <tick> digest <16 hex digits>
// round 0 before any command runs (the host right after its load, a client right after the
// transferred load), then after every --sync time steps; and at the command that stops time:
//   lan end step <steps> tick <tick> digest <16 hex digits>
// The host also prints "lan host search port <udp> game port <tcp>" once it is published and
// "lan clients <n>" whenever the number of connected clients changes.
struct DriverOptions;

// Host: the world is set up. False (reported) when the session fails or stalls.
bool RunLanHost(const DriverOptions& opts);
// Client: navigation and names are ready; the world comes from the host.
bool RunLanClient(const DriverOptions& opts);
