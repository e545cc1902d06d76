// What a screen reader finds in each dialog: every control that takes the focus has a name,
// and a control with a tool tip has it as its description.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <set>

#include "every_dialog.h"
#include "platform/ui/up_down.h"
#include "test_support/scripted_prompts.h"

namespace ovrin {
namespace {

std::string Called(QAccessibleInterface* control) {
    auto* widget = qobject_cast<QWidget*>(control->object());
    std::string name = widget ? widget->objectName().toStdString() : std::string();
    return (name.empty() ? "a control" : name) + " (" +
           (widget ? widget->metaObject()->className() : "no widget") + ")";
}

// The name a screen reader gives a control. On Linux a drop-down list reports its chosen entry
// as its name and its label only through the "labelled by" relation, so there the label counts.
QString SpokenName(QAccessibleInterface* control) {
    if (control->role() == QAccessible::ComboBox) {
        for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
            if (qobject_cast<QLabel*>(label->object())) return label->text(QAccessible::Name);
        }
        return {};
    }
    return control->text(QAccessible::Name);
}

struct Findings {
    std::vector<std::string> unnamed;
    std::vector<std::string> undescribed;
    std::set<QWidget*> reached;
};

// Walks the tree down to the controls that take the focus; what lies inside one of them (a
// list's rows, an up-down control's arrows) is that control's own business.
void Walk(QAccessibleInterface* node, Findings& findings) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child) continue;
        if (!child->state().focusable) {
            Walk(child, findings);
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(child->object());
        if (widget) findings.reached.insert(widget);
        if (SpokenName(child).trimmed().isEmpty()) findings.unnamed.push_back(Called(child));
        if (widget && !widget->toolTip().isEmpty() &&
            child->text(QAccessible::Description) != widget->toolTip()) {
            findings.undescribed.push_back(Called(child));
        }
    }
}

// The widgets that take the focus, not counting the parts of one that does.
std::set<QWidget*> FocusableControls(QWidget& window) {
    std::set<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus) continue;
        bool part = false;
        for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            part = part || up->focusPolicy() != Qt::NoFocus;
        if (!part) controls.insert(widget);
    }
    return controls;
}

class AccessibilityTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    AccessibilityTest() { library_.values.Session.SageDataPath = (home_ / "Accdata").string(); }
};

TEST_F(AccessibilityTest, EveryFocusableControlHasANameAndItsToolTipAsDescription) {
    for (const auto& [name, make] : ovrin::testing::EveryDialog(library_, scripted_)) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(dialog.get());
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(root->text(QAccessible::Name).isEmpty()) << "the window has no title";
        Findings findings;
        Walk(root, findings);
        EXPECT_EQ(findings.unnamed, std::vector<std::string>{});
        EXPECT_EQ(findings.undescribed, std::vector<std::string>{});
        // The walk saw every control a user can reach.
        EXPECT_EQ(findings.reached.size(), FocusableControls(*dialog).size());
        EXPECT_TRUE(findings.reached == FocusableControls(*dialog));
    }
}

// The names the labels give, spot-checked where a control has no caption of its own.
TEST_F(AccessibilityTest, ControlsWithoutACaptionAreNamedByTheirLabel) {
    frmOptions options(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    frmGlobal global(library_.store, library_.prompts, library_.values.Session);
    frmLogin login(library_.values.Session);
    frmHelp agreement(library_.prompts, scripted_, OVRIN_DOCS_DIR, frmHelp::Mode::Agreement);
    const std::pair<QWidget*, const char*> cases[] = {
        {options.chkCache, "Cache Product List"},
        {options.cobField, "Cache Selection Field"},
        {options.chkDesc, "Search Descriptions"},
        {options.txtStk, "Min Search Length"},
        {options.updStk, "Min Search Length"},
        {global.chkBox[3], "Disable Internet RSS version checking"},
        {login.txtPassword, "Password"},
        {agreement.chkAgree, "I have read and agree to the EULA and Privacy Notice"},
        {agreement.rtbHelp, "End User Licence Agreement (EULA)"},
    };
    for (const auto& [control, name] : cases) {
        EXPECT_EQ(control->accessibleName().toStdString(), name)
            << control->objectName().toStdString();
    }
    // The up-down control's description is the tool tip it shares with its box.
    QAccessibleInterface* up_down = QAccessible::queryAccessibleInterface(options.updStk);
    EXPECT_EQ(up_down->text(QAccessible::Description), options.txtStk->toolTip());
}

}  // namespace
}  // namespace ovrin
