#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "entry/key_burst.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace ovrin {

class EntryRowPanel;
class ProductSearch;
class Settings;

// The keyboard between the search box and the entry row, timed key by key: the keys a fast hand
// or a barcode scanner sends on after a pick stay with the search instead of landing in the
// quantity, and in scanner-first entry a second scan of the picked code counts one more (of a
// case's barcode, the case). A key
// is timed by its own timestamp, so a slow machine that delivers a burst late still sees a burst.
class ScanKeys : public QObject {
    Q_OBJECT
  public:
    // picked_code gives the picked product's code once its prices are known. Construct it after
    // the window's own handling of a pick is connected: it reads the code after that has run.
    ScanKeys(const Settings& settings, ProductSearch& search, EntryRowPanel& entry,
             QWidget* load_button, std::function<std::string()> picked_code, QObject* parent);
    ~ScanKeys() override;

    // The time, in milliseconds, of a key that carries no timestamp (one a program made up).
    std::function<std::uint64_t()> clock;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Key(QObject* watched, QKeyEvent* key);
    void Undo(QLineEdit* box);

    const Settings& settings_;
    ProductSearch& search_;
    EntryRowPanel& entry_;
    std::function<std::string()> picked_code_;
    QList<QPointer<QObject>> watched_;
    QPointer<QObject> search_box_;
    KeyBurst burst_;
    // The control a burst started in and the text it held then.
    QPointer<QObject> burst_control_;
    QString text_before_;
};

}  // namespace ovrin
