// SPDX-License-Identifier: MIT
#include "CommandRouter.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace kemo::app {

CommandRouter::CommandRouter(QObject* parent) : QObject(parent), m_idleTimer(new QTimer(this)) {
    // Menus update when they open; the toolbar is kept current by this idle pass.
    m_idleTimer->setInterval(150);
    connect(m_idleTimer, &QTimer::timeout, this, &CommandRouter::UpdateAll);
    m_idleTimer->start();
    // A disabled action's key is not matched: a key pressed right after a click must see the
    // states of now, not those of the last idle pass. Likewise a menu as it opens.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

CommandRouter::~CommandRouter() = default;

bool CommandRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride ||
        (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched) != nullptr)) {
        UpdateAll();
    }
    return false;
}

void CommandRouter::SetChain(std::vector<CommandTarget*> chain) {
    m_chain = std::move(chain);
}

void CommandRouter::SetActivePane(CommandTarget* pane) {
    m_activePane = pane;
}

void CommandRouter::SetCommandGate(std::function<bool(int id)> blocked) {
    m_blocked = std::move(blocked);
}

std::vector<CommandTarget*> CommandRouter::Chain() const {
    std::vector<CommandTarget*> chain;
    if (m_activePane != nullptr) {
        chain.push_back(m_activePane);
    }
    for (CommandTarget* target : m_chain) {
        if (target != nullptr) {
            chain.push_back(target);
        }
    }
    return chain;
}

void CommandRouter::Bind(int id, QAction* action) {
    m_actions[id].emplace_back(action);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
}

QAction* CommandRouter::ActionFor(int id) const {
    auto it = m_actions.find(id);
    if (it == m_actions.end()) {
        return nullptr;
    }
    for (const QPointer<QAction>& action : it->second) {
        if (action) {
            return action;
        }
    }
    return nullptr;
}

bool CommandRouter::Execute(int id) {
    // A command that is disabled now (an accelerator pressed while busy) does nothing.
    if (!StateOf(id).enabled) {
        return false;
    }
    for (CommandTarget* target : Chain()) {
        if (target->OnCommand(id)) {
            UpdateAll();
            return true;
        }
    }
    return false;
}

CommandState CommandRouter::StateOf(int id) const {
    const bool shut = m_blocked && m_blocked(id);
    for (CommandTarget* target : Chain()) {
        CommandState state;
        if (target->OnUpdateCommand(id, state)) {
            state.enabled = state.enabled && !shut;
            return state;
        }
    }
    CommandState none;
    none.enabled = false;
    return none;
}

void CommandRouter::UpdateAll() {
    for (auto& [id, actions] : m_actions) {
        const CommandState state = StateOf(id);
        for (const QPointer<QAction>& action : actions) {
            if (!action) {
                continue;
            }
            action->setEnabled(state.enabled);
            if (action->isCheckable()) {
                action->setChecked(state.checked);
            }
        }
    }
}

}  // namespace kemo::app
