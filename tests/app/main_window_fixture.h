#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/frm_main.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/ui/status_panels.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin::testing {

// Answers the next modal dialog as a user would, once it is on screen.
inline void AnswerModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// A main window on a real company in a temporary home, with its dialogs answered by the test.
class MainWindowTest : public ovrin::testing::LibraryTest {
  protected:
    MainWindowTest() {
        MakeCompany(first_, "Window Test Ltd", "");
        MakeCompany(second_, "Second Company Ltd", "");
        ProgramValues& values = library_.values;
        values.Startup.ProductKey = "Ovrin AI";
        values.Session.SageDataPath = first_.string();
        values.Session.SageUserName = "MANAGER";
        values.QtyDecimals = 2;
        values.UnitDecimals = 2;
        frmMain::Dialogs dialogs;
        dialogs.about = [this](frmMain&) { ++about_opened_; };
        dialogs.options = [this](frmMain&) { ++options_opened_; };
        window_ = std::make_unique<frmMain>(library_, dialogs);
        window_->EndProgram = [this] { ++program_ended_; };
        // Any pop-up menu is counted and closed again without a choice.
        QObject::connect(window_->mnuMenu, &QMenu::aboutToShow, [this] {
            ++menus_opened_;
            QTimer::singleShot(0, window_->mnuMenu, &QMenu::close);
        });
    }

    void MakeCompany(const std::filesystem::path& folder, const char* name, const char* password) {
        sdo::CompanyDefinition definition;
        definition.name = name;
        definition.users = {{"MANAGER", password}};
        ASSERT_TRUE(sdo::CreateCompany(folder, definition).ok());
    }

    void SaveOptionsFor(const std::filesystem::path& folder) {
        ProgramValues values = library_.values;
        values.Session.SageDataPath = folder.string();
        values.Settings[SettingItem::CacheSelectionField] = "None";
        ASSERT_TRUE(SaveSettings(values, library_.store).ok());
    }

    void LoadWindow() {
        window_->Load();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void AddPostedRow() {
        new QTreeWidgetItem(window_->lviMain,
                            QStringList{QStringLiteral("1.00"), QStringLiteral("A - B")});
    }

    QString Panel(int panel) { return window_->StatusBar->Text(panel); }
    QString PanelTip(int panel) { return window_->StatusBar->ToolTip(panel); }

    std::filesystem::path first_ = home_ / "First/Accdata";
    std::filesystem::path second_ = home_ / "Second/Accdata";
    std::unique_ptr<frmMain> window_;
    int about_opened_ = 0;
    int options_opened_ = 0;
    int program_ended_ = 0;
    int menus_opened_ = 0;
};

}  // namespace ovrin::testing
