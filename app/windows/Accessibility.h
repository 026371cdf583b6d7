// SPDX-License-Identifier: MIT
#pragma once

// What assistive technology (a screen reader over AT-SPI) announces for the panes, their
// caption strips and the progress window, in the window's language.

class QString;
class QWidget;

namespace kemo::app {

enum class PaneRole { PcFolders, PcFiles, RecorderFolders, RecorderFiles };

// Names the pane and every item view in it. A folder pane also gets an accessible object for
// its caption strip, which is painted and would otherwise be invisible to a screen reader.
void NamePane(QWidget& pane, PaneRole role);

// The caption strip's object of a named folder pane now reads `text`; nothing for other panes.
void NameCaptionStrip(QWidget& pane, const QString& text);

// The caption strip's object of a pane, or null.
QWidget* CaptionStripObject(const QWidget& pane);

void NameProgressWindow(QWidget& window);

}  // namespace kemo::app
