#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/frm_main.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/ui/status_panels.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "test_support/scripted_prompts.h"
#include "test_support/test_company.h"

namespace ovrin::testing {

// A main window on a real company in a temporary home; every question it puts to the user is
// answered from the test's script.
class MainWindowTest : public ScriptedLibraryTest {
  protected:
    MainWindowTest() {
        MakeCompany(first_, "Window Test Ltd", "");
        MakeCompany(second_, "Second Company Ltd", "");
        ProgramValues& values = library_.values;
        values.Startup.ProductKey = "Ovrin AI";
        values.Session.SageDataPath = first_.string();
        values.Session.SageUserName = "MANAGER";
        values.Company.QtyDecimals = 2;
        values.Company.UnitDecimals = 2;
        NewWindow();
    }

    void NewWindow(frmMain::VersionCheck version_check = {}) {
        window_ = std::make_unique<frmMain>(library_, scripted_, std::move(version_check));
        window_->EndProgram = [this] { ++program_ended_; };
    }

    void MakeCompany(const std::filesystem::path& folder, const char* name, const char* password) {
        sdo::CompanyDefinition definition;
        definition.name = name;
        definition.users = {{"MANAGER", password}};
        MakeTestCompany(folder, definition);
    }

    void SaveOptionsFor(const std::filesystem::path& folder) {
        ProgramValues values = library_.values;
        values.Session.SageDataPath = folder.string();
        values.Settings[SettingItem::CacheSelectionField] = "None";
        ASSERT_TRUE(SaveSettings(values.Settings, SettingsPlaceOf(values), library_.store).ok());
    }

    // The open company's options as the options dialog would save them.
    void SaveOptions(const char* minimum, const char* descriptions, const char* cache) {
        ProgramValues& values = library_.values;
        values.Settings[SettingItem::CacheSelectionField] = "None";
        values.Settings[SettingItem::CacheProductList] = cache;
        values.Settings[SettingItem::SearchDescriptions] = descriptions;
        values.Settings[SettingItem::MinSearchLength] = minimum;
        ASSERT_TRUE(SaveSettings(values.Settings, SettingsPlaceOf(values), library_.store).ok());
    }

    void LoadWindow() {
        window_->Load();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // Picks the one product the text matches and posts it as a hand would, leaving each box with
    // Enter so it shows its figure at the company's places.
    void Post(const char* search, const char* quantity, const char* total, const char* sale) {
        EnterLine(search, quantity, total, sale);
        if (HasFatalFailure()) return;
        QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
        ASSERT_TRUE(scripted_.told.empty()) << scripted_.told.front();
    }
    // The line as a hand types it, up to the Load button, which then has the focus.
    void EnterLine(const char* search, const char* quantity, const char* total, const char* sale) {
        Box("txtProd")->setFocus();
        QTest::keyClicks(Box("txtProd"), QString::fromUtf8(search));
        ASSERT_TRUE(Picked());
        QCoreApplication::processEvents();  // the quantity box selects its text once focused
        QTest::keyClicks(Box("txtQty"), QString::fromUtf8(quantity));
        QTest::keyClick(Box("txtQty"), Qt::Key_Return);
        QTest::keyClicks(Box("txtTotal"), QString::fromUtf8(total));
        QTest::keyClick(Box("txtTotal"), Qt::Key_Return);
        QTest::keyClick(Box("txtSP"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Box("txtSP"), QString::fromUtf8(sale));
        QTest::keyClick(Box("txtSP"), Qt::Key_Return);
        ASSERT_TRUE(Button("cmdLoad")->hasFocus());
    }
    QPoint RowAt(int row) { return Log()->visualItemRect(Log()->topLevelItem(row)).center(); }
    void SelectRow(int row) {
        QTest::mouseClick(Log()->viewport(), Qt::LeftButton, Qt::NoModifier, RowAt(row));
        ASSERT_TRUE(Log()->topLevelItem(row)->isSelected());
    }

    void AddPostedRow() {
        new QTreeWidgetItem(Child<QTreeWidget>("lviMain"),
                            QStringList{QStringLiteral("1.00"), QStringLiteral("A - B")});
    }

    // The window's controls, found by their names as a user's tools would find them.
    template <class T = QWidget>
    T* Child(const char* name) const {
        T* child = window_->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* Box(const char* name) const { return Child<QLineEdit>(name); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
    QListView* List() const { return Child<QListView>("lstProd"); }
    QTreeWidget* Log() const { return Child<QTreeWidget>("lviMain"); }
    // lblLabel element index: "Product", "Quantity", "Total CP", "Unit CP", "Unit SP".
    QLabel* Caption(int index) const {
        for (QLabel* label : window_->findChildren<QLabel*>(QStringLiteral("lblLabel")))
            if (label->property("Index").toInt() == index) return label;
        ADD_FAILURE() << "no caption " << index;
        return nullptr;
    }
    // A product is picked while the entry row takes input.
    bool Picked() const { return Box("txtQty")->isEnabled(); }
    // The Menu button: the pop-up menu, answered with the entry the script chose.
    void OpenMenu() { QTest::mouseClick(Button("cmdMenu"), Qt::LeftButton); }

    // Scripts Menu, "Receive Delivery..." with the note file chosen in its dialog; the answers to
    // what the window asks next may follow.
    ScriptedPrompts& ChooseNote(const std::string& note) {
        return scripted_.Choose(QStringLiteral("mnuReceiveDelivery"))
            .InDialog(ovrin::testing::Act<QFileDialog>([note](QFileDialog& dialog) {
                dialog.selectFile(QString::fromStdString(note));
                static_cast<QDialog&>(dialog).accept();
            }));
    }

    // How often the dialog of this object name was opened.
    long Opened(const char* dialog) const {
        return std::count(scripted_.dialogs.begin(), scripted_.dialogs.end(), dialog);
    }

    ui::StatusPanels* Status() const { return Child<ui::StatusPanels>("StatusBar"); }
    QString Panel(int panel) { return Status()->Text(panel); }
    QString PanelTip(int panel) { return Status()->ToolTip(panel); }

    std::filesystem::path first_ = home_ / "First/Accdata";
    std::filesystem::path second_ = home_ / "Second/Accdata";
    std::unique_ptr<frmMain> window_;
    int program_ended_ = 0;
};

}  // namespace ovrin::testing
