// SPDX-License-Identifier: MIT
#pragma once

// Routes every command (menu, toolbar, accelerator) along the chain active pane, document,
// main frame, application, and keeps each action's enabled and checked state current: the
// first target in the chain that answers for a command decides its state; a command nobody
// answers for is disabled. Before any target, the command gate may shut a command (the main
// frame shuts every command that would reach the recorder while an operation runs): it is
// then disabled, whatever the targets say, and Execute refuses it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QEvent;
class QTimer;

namespace kemo::app {

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when this target handles the command (and then it is handled).
    virtual bool OnCommand(int id) = 0;
    // True when this target answers for the command; it then sets the state.
    virtual bool OnUpdateCommand(int id, CommandState& state) = 0;
};

// Whether the target enables the command now: what a context menu of the target's own offers,
// so that it shows the state the menus and keys show.
inline bool CommandEnabledIn(CommandTarget& target, int id) {
    CommandState state;
    return target.OnUpdateCommand(id, state) && state.enabled;
}

class CommandRouter : public QObject {
    Q_OBJECT
public:
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The chain after the active pane, in order (document, frame, application). Not owned.
    void SetChain(std::vector<CommandTarget*> chain);
    // The pane that last had the focus; null when none.
    void SetActivePane(CommandTarget* pane);
    // True for a command that must not run now; empty: every command may.
    void SetCommandGate(std::function<bool(int id)> blocked);
    CommandTarget* ActivePane() const { return m_activePane; }

    // Every action that carries the id follows its state and triggers the command.
    void Bind(int id, QAction* action);
    QAction* ActionFor(int id) const;

    bool Execute(int id);
    CommandState StateOf(int id) const;
    // Recomputes the state of every bound action, as an idle update does.
    void UpdateAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<CommandTarget*> Chain() const;

    CommandTarget* m_activePane = nullptr;
    std::vector<CommandTarget*> m_chain;
    std::function<bool(int)> m_blocked;
    std::map<int, std::vector<QPointer<QAction>>> m_actions;
    QTimer* m_idleTimer;  // child of this object
};

}  // namespace kemo::app
