#pragma once

class QWidget;

namespace ovrin::ui {

// Makes the window fit the free area of its screen (the desktop's panels left out), frame
// included: a window larger than that area is made smaller, a fixed one staying fixed, though
// never below what its layout needs (nor a resizable one below its minimum size); one that
// reaches past an edge is moved back inside.
void FitInsideScreen(QWidget* window);

// Fits the window inside its screen each time it is shown, as FitInsideScreen does, once the
// desktop has given it its frame too.
void KeepInsideScreen(QWidget* window);

}  // namespace ovrin::ui
