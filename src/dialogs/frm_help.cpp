/*
 * Shows either the help or the licence document, read as rich text from the documents folder and
 * redrawn into a read-only view, and lets the user print all of it or a selection. The constructor
 * builds the window for its mode and then calls ShowDocument. ShowDocument reads the file, parses
 * it with rtf::ReadRtf and hands the result to Show. The EULA button calls ShowDocument again with
 * the other document, tracked in showing_eula_. In agreement mode the licence is shown with a tick
 * box; whichever way the window closes, Agreed() reports only that box.
 */
#include "frm_help.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>
#include <filesystem>

#include "maker_links.h"
#include "platform/rtf/rtf_document.h"
#include "platform/ui/accessible.h"
#include "platform/ui/prompts.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/twips.h"
#include "program_info.h"
#include "support/text_file.h"
#include "support/user_prompts.h"

namespace ovrin {

namespace {
// Joins the folder and the file name with the platform's separator, so "docs" with eula false
// names Help.rtf inside docs.
std::string DocumentPath(const std::string& folder, bool eula) {
    return (std::filesystem::path(folder) / (eula ? "Eula.rtf" : "Help.rtf")).string();
}

// Rebuilds the view from the parsed document: each paragraph becomes a text block, and each run
// keeps its bold, italic, underline and size. A new block is started only before the second and
// later paragraphs, so the view never begins with an empty line.
void Show(QTextEdit* view, const rtf::Document& document) {
    view->clear();
    QTextCursor cursor(view->document());
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        if (i) cursor.insertBlock();
        for (const rtf::Run& run : document.paragraphs[i].runs) {
            QTextCharFormat format;
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.italic);
            format.setFontUnderline(run.underline);
            // Sizes are held in half points, so 24 gives a 12-point font.
            format.setFontPointSize(run.half_points / 2.0);
            cursor.insertText(QString::fromStdString(run.text), format);
        }
    }
    // Leaves the view at the top rather than at the end of the inserted text.
    view->moveCursor(QTextCursor::Start);
}
}  // namespace

// ShowDocument uses this for a missing help file; the licence has its own message built there.
std::string MissingHelpMessage(const std::string& documents_folder) {
    return "Sorry - The help file " + DocumentPath(documents_folder, false) + " is missing.";
}

frmHelp::frmHelp(UserPrompts& messages, ui::Prompts& prompts, const std::string& documents_folder,
                 Mode mode, QWidget* parent)
    : QDialog(parent), messages_(messages), prompts_(prompts), folder_(documents_folder) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Documentation"));
    rtbHelp = new QTextEdit(this);
    rtbHelp->setObjectName(QStringLiteral("rtbHelp"));
    rtbHelp->setReadOnly(true);
    cmdEula = new QPushButton(QStringLiteral("EULA"), this);
    cmdEula->setObjectName(QStringLiteral("cmdEula"));
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(
        QStringLiteral("Click this button to print the above document to your default printer."));
    cmdExit = new QPushButton(
        mode == Mode::Agreement ? QStringLiteral("Close") : QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    picAgree = new QWidget(this);
    picAgree->setObjectName(QStringLiteral("picAgree"));
    chkAgree = new QCheckBox(picAgree);
    chkAgree->setObjectName(QStringLiteral("chkAgree"));
    chkAgree->setToolTip(QStringLiteral(
        "Tick this box if you agree to the EULA and Privacy Policy. If you do not agree the "
        "program will terminate when you click the Close button."));
    lblAgree = new QLabel(QStringLiteral("I have read and agree to the EULA and Privacy Notice"),
                          picAgree);
    lblTick = new QLabel(QStringLiteral("<== Tick to Continue"), picAgree);
    ui::LabelControl(lblAgree, chkAgree);
    auto* agree = new QHBoxLayout(picAgree);
    agree->addWidget(chkAgree);
    agree->addWidget(lblAgree);
    agree->addWidget(lblTick);
    agree->addStretch();
    // The tick box row exists in every mode but is visible only in agreement mode.
    picAgree->setVisible(mode == Mode::Agreement);
    lblPnote = MakerLink(this, "lblPnote", QStringLiteral("Privacy Notice"),
                         QString::fromUtf8(kPrivacyNoticePage));
    lblPnote->setToolTip(
        QStringLiteral("Click here to view our full Privacy Notice on our website."));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblPnote);
    buttons->addStretch();
    for (QPushButton* button : {cmdEula, cmdPrint, cmdExit})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtbHelp);
    layout->addWidget(picAgree);
    layout->addLayout(buttons);
    // The document scrolls, so the window may be made smaller than designed: on a small screen
    // at a large scale it opens at the screen's size, its buttons and tick box on screen.
    resize(ui::TwipsToPixels(10500, this), ui::TwipsToPixels(7800, this));
    // The smallest size the layout allows, so shrinking the window never clips the buttons or the
    // tick box. It is set after resize and before KeepInsideScreen, so KeepInsideScreen sees the
    // opening size.
    setMinimumSize(layout->minimumSize());
    setSizeGripEnabled(true);
    ui::KeepInsideScreen(this);
    // In agreement mode the button that switches away from the licence is hidden.
    cmdEula->setVisible(mode != Mode::Agreement);
    if (mode == Mode::Agreement) {
        // The tick box first: it is what the window is there for.
        setTabOrder(chkAgree, rtbHelp);
        setTabOrder(rtbHelp, lblPnote);
        setTabOrder(lblPnote, cmdPrint);
        setTabOrder(cmdPrint, cmdExit);
        chkAgree->setFocus();
    }
    cmdExit->setDefault(true);

    connect(cmdEula, &QPushButton::clicked, this, &frmHelp::cmdEula_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHelp::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    // Help mode opens the help document; Eula and Agreement both open the licence.
    ShowDocument(mode != Mode::Help);
}

bool frmHelp::Agreed() const {
    return chkAgree->isChecked();
}

// The title, the EULA button's tip and the view's accessible name are set before the file is read,
// so they name the chosen document even when its file is missing. showing_eula_ also changes
// first, so the next EULA click still toggles. On a read failure the view is left empty and a
// message is shown.
void frmHelp::ShowDocument(bool eula) {
    showing_eula_ = eula;
    setWindowTitle(QString::fromUtf8(kProgramTitle) +
                   (eula ? QStringLiteral(" - End User Licence Agreement (EULA)")
                         : QStringLiteral(" - Help Document")));
    cmdEula->setToolTip(eula ? QStringLiteral("Click this button to view the Help Document")
                             : QStringLiteral("Click this button to view the EULA."));
    rtbHelp->setAccessibleName(eula ? QStringLiteral("End User Licence Agreement (EULA)")
                                    : QStringLiteral("Help Document"));
    Result<std::string> text = ReadTextFile(DocumentPath(folder_, eula));
    if (!text) {
        rtbHelp->clear();
        std::string message =
            eula ? "Sorry - The licence file " + DocumentPath(folder_, true) + " is missing."
                 : MissingHelpMessage(folder_);
        messages_.Message(message, kProgramTitle, MessageIcon::Exclamation);
        return;
    }
    Show(rtbHelp, rtf::ReadRtf(text.value()));
}

void frmHelp::cmdEula_Click() {
    ShowDocument(!showing_eula_);
}

// Asks about restricting to the selection only when text is selected; with nothing selected, the
// whole document is printed without asking. Cancelling the print dialog prints nothing.
void frmHelp::cmdPrint_Click() {
    bool selection_only = false;
    if (rtbHelp->textCursor().hasSelection()) {
        selection_only = prompts_.Ask(this,
                                      QStringLiteral("A portion of the document has been "
                                                     "selected.\nDo you want to restrict the "
                                                     "print to the selected portion only ?"),
                                      QStringLiteral("Partial Print"), QMessageBox::Question,
                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (selection_only) dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (prompts_.Run(dialog) != QDialog::Accepted) return;
    if (selection_only) {
        // The selection is copied as HTML into a separate document so its fonts and emphasis print
        // as shown.
        QTextDocument part;
        part.setHtml(rtbHelp->textCursor().selection().toHtml());
        part.print(&printer);
    } else {
        rtbHelp->document()->print(&printer);
    }
}

}  // namespace ovrin
