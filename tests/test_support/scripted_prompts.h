#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/qt_prompts.h"
#include "platform/ui/prompts.h"
#include "support/library.h"
#include "test_support/temp_home.h"

namespace ovrin::testing {

// The user's answers, written by the test before it acts, as the user would give them. Every
// message box, dialog and pop-up menu takes the next answer, which must be of its kind; one that
// finds no answer fails the test at once, naming what it showed, and answers left unused fail it
// when the script ends.
class ScriptedPrompts : public ui::Prompts {
  public:
    ~ScriptedPrompts() override { Verify(); }

    // The next message box: the button pressed.
    ScriptedPrompts& Press(QMessageBox::StandardButton button) {
        answers_.push_back(button);
        return *this;
    }
    // The next dialog: act does what the user does in it (it may show it, type, click) and
    // returns its result.
    ScriptedPrompts& InDialog(std::function<int(QDialog&)> act) {
        answers_.push_back(std::move(act));
        return *this;
    }
    // The next pop-up menu: the entry with this object name is chosen ("" for none).
    ScriptedPrompts& Choose(const QString& entry) {
        answers_.push_back(MenuChoice{entry});
        return *this;
    }

    // Fails the test for every answer left unused, and forgets them.
    void Verify() {
        for (std::size_t i = 0; i < answers_.size(); ++i)
            ADD_FAILURE() << "An answer was never asked for: " << Describe(answers_[i]);
        answers_.clear();
    }
    std::size_t Unused() const { return answers_.size(); }
    // Forgets the answers left unused without failing: for an answer to what may be asked.
    void Withdraw() { answers_.clear(); }

    // What was shown, in order: message boxes as "title|text", dialogs and menus by object name.
    std::vector<std::string> told;
    std::vector<std::string> dialogs;
    int menus = 0;
    // The last pop-up menu: where it opened, and its entries that show a shortcut, as
    // "name=keys".
    QPoint last_menu_at;
    std::vector<std::string> last_menu_keys;

    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& title,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons) override {
        told.push_back(title.toStdString() + "|" + text.toStdString());
        last_icon = icon;
        auto* button =
            Next<QMessageBox::StandardButton>("message box \"" + text.toStdString() + "\"");
        return button ? *button : QMessageBox::Cancel;
    }
    int Run(QDialog& dialog) override {
        dialogs.push_back(dialog.objectName().toStdString());
        auto* act = Next<std::function<int(QDialog&)>>("dialog " + dialogs.back());
        return act ? (*act)(dialog) : QDialog::Rejected;
    }
    QAction* Run(QMenu& menu, const QPoint&) override;

    QMessageBox::Icon last_icon = QMessageBox::NoIcon;

  private:
    struct MenuChoice {
        QString entry;
    };
    using Answer =
        std::variant<QMessageBox::StandardButton, std::function<int(QDialog&)>, MenuChoice>;

    static std::string Describe(const Answer& answer) {
        if (std::holds_alternative<QMessageBox::StandardButton>(answer)) return "a button";
        if (std::holds_alternative<MenuChoice>(answer)) return "a menu choice";
        return "a dialog";
    }

    template <class T>
    T* Next(const std::string& what) {
        if (answers_.empty()) {
            ADD_FAILURE() << "No answer was scripted for the " << what;
            return nullptr;
        }
        current_ = std::move(answers_.front());
        answers_.pop_front();
        T* answer = std::get_if<T>(&current_);
        if (!answer) {
            ADD_FAILURE() << "The " << what << " came where " << Describe(current_)
                          << " was scripted";
        }
        return answer;
    }

    std::deque<Answer> answers_;
    Answer current_;
};

// A dialog answer: the dialog is shown (not modally), steps act in it as the user would, and
// its result is what they left it with.
template <class Dialog>
std::function<int(QDialog&)> Act(std::function<void(Dialog&)> steps) {
    return [steps = std::move(steps)](QDialog& dialog) {
        dialog.show();
        steps(static_cast<Dialog&>(dialog));
        return dialog.result();
    };
}

// What a dialog answer returns once the user pressed its OK or Cancel.
inline int Accepted(QDialog& dialog) {
    dialog.accept();
    return QDialog::Accepted;
}
inline int Rejected(QDialog& dialog) {
    dialog.reject();
    return QDialog::Rejected;
}

// The support library over a fresh temporary home whose every question to the user goes
// through a script: the windows' own prompts and the library's, bridged to them.
class ScriptedUser {
  protected:
    TempHome home_;
    ScriptedPrompts scripted_;
    QtPrompts bridge_{scripted_};
};

class ScriptedLibraryTest : protected ScriptedUser, public ::testing::Test {
  protected:
    explicit ScriptedLibraryTest(const char* installation = "install")
        : library_(registry::SettingsStore::Open(home_ / "config/settings.db").value(),
                   sdo::Installation(home_ / installation), bridge_) {
        library_.values.Startup.ProductKey = "Ovrin AI";
    }
    void TearDown() override { scripted_.Verify(); }

    Library library_;
};

}  // namespace ovrin::testing
