#pragma once
// The optional update step before start-up: runs "Update-Portable.ps1" next to the program
// through PowerShell and restarts the program when the script installed an update (exit
// status 2). Returns when no restart happens. The start calls it only where
// update_step_due() says so, having first made sure no other player holds the save folder.
void run_updater();
// Whether the step would run its script: the script is there and this is no restarted
// instance. Never on Linux, which has no update step.
bool update_step_due();
