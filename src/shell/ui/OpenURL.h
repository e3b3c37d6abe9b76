#pragma once
// Handing addresses to the desktop. Web links may come from catalogue files and downloads, so
// only http and https addresses are opened; the program's own help pages are opened as file URLs
// of files it wrote itself. Nothing is reported when the desktop cannot open them.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>

namespace skivora::ui {

// Opens an http or https address in the system's browser; anything else opens nothing. True when
// the address was handed on.
bool OpenURL(const QString& target);

// Opens a file the program wrote (a help page) as a file URL.
bool OpenOwnFile(const std::filesystem::path& file);

// Takes the place of the desktop for the given schemes while it lives and records every URL
// handed over instead of opening it: for checking what a command would open.
class RecordingUrlHandler : public QObject {
  Q_OBJECT
public:
  explicit RecordingUrlHandler(QStringList schemes = {"http", "https", "file"});
  ~RecordingUrlHandler() override;
  RecordingUrlHandler(const RecordingUrlHandler&) = delete;
  RecordingUrlHandler& operator=(const RecordingUrlHandler&) = delete;

  const QList<QUrl>& opened() const { return m_opened; }
  void clear() { m_opened.clear(); }

public slots:
  void record(const QUrl& url) { m_opened.append(url); }

private:
  QStringList m_schemes;
  QList<QUrl> m_opened;
};

} // namespace skivora::ui
