/*
 * Answers a pop-up menu from the script. It records where the menu opened and which shortcuts it
 * shows, then triggers the entry named by the next MenuChoice.
 */
#include "scripted_prompts.h"

#include <QMenu>

namespace ovrin::testing {

QAction* ScriptedPrompts::Run(QMenu& menu, const QPoint& at) {
    ++menus;
    last_menu_at = at;
    last_menu_keys.clear();
    // Only entries whose shortcut shows in context menus are listed, as "name=keys".
    for (QAction* action : menu.actions()) {
        if (!action->shortcut().isEmpty() && action->isShortcutVisibleInContextMenu())
            last_menu_keys.push_back(action->objectName().toStdString() + "=" +
                                     action->shortcut().toString().toStdString());
    }
    auto* choice = Next<MenuChoice>("pop-up menu " + menu.objectName().toStdString());
    // A missing answer, an answer of the wrong kind, or an empty entry closes the menu with
    // nothing chosen.
    if (!choice || choice->entry.isEmpty()) return nullptr;
    for (QAction* action : menu.actions()) {
        // A hidden or disabled entry counts as absent and fails the test, since the user could not
        // pick it.
        if (action->objectName() == choice->entry && action->isVisible() && action->isEnabled()) {
            action->trigger();
            return action;
        }
    }
    ADD_FAILURE() << "The menu has no entry " << choice->entry.toStdString() << " to choose";
    return nullptr;
}

}  // namespace ovrin::testing
