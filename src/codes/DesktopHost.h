#pragma once

#include "HostServices.h"
#include "WidgetHostServices.h"

// The input dialogs of this program are the desktop's way of asking for a text. While other
// host services are installed (a test's script, a run without a person) the host's own input
// box answers instead, so no window waits for someone to close it.
inline bool DesktopHostInstalled()
{
    return dynamic_cast<WidgetHostServices*>(&HostServices::instance()) != nullptr;
}
