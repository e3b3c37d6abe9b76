#pragma once
// The bonus-features launcher ("Secret Features", 772 × 640): a window of picture tiles, one per
// tool that lives outside the ordinary drawing tools. A tile is a 200 × 200 picture with its
// caption below; a click on either sets AppToRun to the tile's key and closes the window with
// the OK result, and the caller runs that tool. Closing the window any other way leaves the
// result Rejected, so nothing runs.
//
// The window is made once and kept; AppToRun starts empty and keeps the last chosen key.
#include <QDialog>
#include <QPoint>
#include <array>
#include <functional>
#include <string>

class QLabel;

namespace skivora::ui {

class TfrmSecretFeatures : public QDialog {
  Q_OBJECT
public:
  static constexpr int kClientWidth = 772;
  static constexpr int kClientHeight = 640;
  static constexpr int kPictureSide = 200;
  static constexpr int kCaptionHeight = 52;
  // The caption's top below the picture's top.
  static constexpr int kCaptionOffset = 204;

  // One tile: its picture's and caption's control names, the caption's built-in text, the
  // picture's top-left corner and the key the tile puts into AppToRun.
  struct Tile {
    const char* picture;
    const char* caption;
    const char* designText;
    QPoint position;
    const char* key;
  };
  static const std::array<Tile, 7>& tiles();

  explicit TfrmSecretFeatures(QWidget* parent = nullptr);

  // The key of the chosen tool ("watchband", "jigsaw", "boxjoint", "dye_simulator",
  // "stampsimulator", "dicecup", "3d_pattern").
  const std::string& AppToRun() const { return m_appToRun; }

  // The tutorial-video address the link opens, and how the owner opens addresses (the desktop's
  // browser); while the address is empty the link is hidden.
  void setVideoAddress(const QString& address);
  void setLinkOpener(std::function<void(const QString&)> open) { m_openLink = std::move(open); }
  const QString& videoAddress() const { return m_videoAddress; }

  // What a click on a tile's picture or caption does.
  void chooseTool(const std::string& key);

  QLabel* actSecretMenu = nullptr;       // the heading
  QLabel* lblYouTubeTutorials = nullptr; // the link to the tutorial videos

protected:
  // The captions take their translated texts before the window shows: each fits its tile then.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void fitCaptions();
  // The heading spans the window, centred: a translation's fitting may have narrowed it to
  // another language's text.
  void placeHeading();

  void lblYouTubeTutorialsClick();

  std::string m_appToRun;
  QString m_videoAddress;
  std::function<void(const QString&)> m_openLink;
};

} // namespace skivora::ui
