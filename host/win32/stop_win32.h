// The stop requests of the Windows layer, for the window procedure: the end of the session
// reaches the game window as messages, and takes the way of the console's requests.
#pragma once

// Notes that the session ends (the first request noted stays).
void note_session_end();
