#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ovrin::testing {

// Every control of window that shows text too big for its place, as "name (class): text needs
// W x H, has w x h", or that runs out of the control holding it. Looked at: labels, buttons,
// check boxes, drop-down lists (every entry), text boxes and frame captions that the window
// shows. Empty when every text fits.
std::vector<std::string> CutOffTexts(QWidget& window);

}  // namespace ovrin::testing
