#pragma once
// uidemo --music FILE: plays a WAV file as music through the sound manager, with its fade-in
// from silence to the music volume over five seconds, and reports the music's volume once a
// second until the file has played (or N seconds have passed).
//
//   uidemo --music FILE [--seconds N]
//
// With a sound device it is heard over SDL's audio output; headless it runs on the null
// device and the test clock, so it ends at once. Fails when no output opens or the file does
// not open as a stream.
int RunMusicDemo(int argc, char** argv);
