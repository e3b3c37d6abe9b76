#pragma once
// The about box: the program's icon, its version and copyright line, and the maker's pages. A
// borderless pop-up centred on the main window that does not block it; never translated.
#include "shell/MakerAddresses.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QPixmap;

namespace skivora::ui {

// The program's icon, drawn: a piece of leather with a stitched edge.
QPixmap drawProgramIcon(int size);

class TfrmAbout : public QWidget {
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget* mainWindow, const MakerAddresses& addresses = buildMakerAddresses());

  // Centres the box on the main window and shows it without blocking.
  void showOver(QWidget* mainWindow);

  QLabel* ImageControl2 = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblCopyright = nullptr;
  QLabel* lblTwitter = nullptr;
  QLabel* lblWebsite = nullptr;
  QLabel* lblYouTube = nullptr; // the Instagram page
  QLabel* Label6 = nullptr;     // the video channel
  QPushButton* Button1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  MakerAddresses m_addresses;
};

} // namespace skivora::ui
