#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

namespace ovrin::ui {

namespace {
class NamesOnlyIconProvider : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};
}  // namespace

void ShowFilesByNameOnly(QFileDialog& dialog) {
    // Holds nothing of its own, so one serves every dialog for as long as any lives.
    static NamesOnlyIconProvider provider;
    dialog.setIconProvider(&provider);
}

}  // namespace ovrin::ui
