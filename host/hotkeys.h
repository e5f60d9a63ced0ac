#pragma once
// Performs the queued hotkey actions; called at the main loop's event step.
void run_hotkey_actions();
