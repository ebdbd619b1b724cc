#pragma once
// The buffer a window is drawn into, made at the window's size before the
// window is shown, in large pages where the system has them: otherwise the
// first frame of a 1500 × 920 window faults its 5.5 MB in page by page.
class QWidget;

namespace nerio::app {

// `fenetre`: a top-level widget with its native window (QWidget::create()),
// not yet shown, at the size it opens at. The toolkit keeps a buffer that
// already has the window's size, so this is the one the first frame paints.
void preparer_tampon(QWidget* fenetre);

}  // namespace nerio::app
