#pragma once

#include <functional>

class QAction;
class QWidget;

// The window that owns the program's commands (Cmd::Code): their actions in menus, tool bars and
// pop-up menus, whether the operator's rights show them, and their work. Each subsystem registers
// the handlers of its commands here; a command without a handler stays disabled, and a command
// runs only while its rights show it and it is enabled, whether from a menu, a key or a double
// click.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // The action of a command; nullptr for an unknown code.
    virtual QAction* action(int code) const = 0;
    // Gives a command its work and enables it; an empty handler disables it again.
    virtual void setCommand(int code, const std::function<void()>& handler) = 0;
    // Whether the logged-in operator's rights show the command (before any page rule).
    virtual bool allowed(int code) const = 0;
    // Runs a command when it is shown and enabled; returns whether it ran.
    virtual bool runCommand(int code) = 0;
    // The window the forms of the commands open over.
    virtual QWidget* commandWindow() = 0;
};
