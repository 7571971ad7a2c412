#pragma once
// A switch for the tests that play one network game with several headless korvalen processes
// on this machine. KORVALEN_LAN=PORT (headless runs only) puts the network on loopback
// sockets: a host listens on 127.0.0.1 with a free game port and answers searches on the
// UDP port PORT, a client searches 127.0.0.1:PORT. Every machine then prints to stderr the
// digest of the simulation as the network game's start (158) has run and as each sync round
// runs, with its local player, the player's home town and the town the game screen shows:
//     lan start|sync tick T digest D player P home H town S
// and, as each lobby state (127) is written to the screen's slot table, that row:
//     lan lobby slot N home H ready R own O      (O 1 for the machine's own slot)
// Searches wait longer for answers than the default.
// Without the variable nothing changes.
void InstallLanTestSwitch();
