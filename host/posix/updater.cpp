// The update script is a PowerShell script for the Windows build; the Linux build has no
// update step.
#include "host/updater.h"

void run_updater() {}
bool update_step_due() { return false; }
