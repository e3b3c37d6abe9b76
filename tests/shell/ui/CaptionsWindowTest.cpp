// Every caption of the main window's tabs and of every dialog, offscreen at 1366 × 768 in
// English, German and Japanese: each fits its control (the room its style leaves for the text,
// across and down), lies inside what shows of its parent and covers no neighbour; every number
// box on a tab has a caption; and no caption stays English in German or Japanese where the phrase
// table has a phrase of that language for it, nor shows the same Latin words as in English in
// Japanese. A language switch keeps the window's size and the toolbox title's font.
#include "canvas/ui/CanvasController.h"
#include "document/SettingsState.h"
#include "generators/ui/GeneratorsController.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "shell/ui/StitchCommandsController.h"
#include "shell/ui/TfrmSkiv.h"
#include "stitching/ui/TfrmChangeStitchingHoleType.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedWindowPrompts.h"
#include "tools/ui/TThreadPickerForm.h"
#include "translations/TMultiLang.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace skivora;
using namespace skivora::ui;

namespace {

// What a language shows, by the place of each caption.
using Captions = std::map<QString, QString>;

struct Audit {
  QString lang;
  std::vector<std::string> faults;
  Captions captions;
  std::set<QString> seen; // the places inspected, so that a place shown twice counts once
  // A fault of one place is told once, with the tab or dialog it was first seen on.
  void fault(const QString& context, const QString& where, const QString& text, const QString& why)
  {
    const QString line = where + " \"" + text + "\": " + why;
    if (seen.insert(line).second) faults.push_back((lang + " [" + context + "] " + line).toStdString());
  }
};

QString plain(QString text)
{
  if (Qt::mightBeRichText(text)) {
    QTextDocument doc;
    doc.setHtml(text);
    text = doc.toPlainText();
  }
  // A mnemonic mark takes no room; a doubled one shows one ampersand.
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text;
}

// The place of a widget inside its window: the chain of object names (or class names).
QString placeOf(const QWidget* w)
{
  QStringList parts;
  for (const QObject* o = w; o; o = o->parent()) {
    QString name = o->objectName();
    if (name.isEmpty()) {
      name = o->metaObject()->className();
      if (const QObject* p = o->parent()) {
        int index = 0;
        for (const QObject* sibling : p->children()) {
          if (sibling == o) break;
          if (sibling->metaObject() == o->metaObject() && sibling->objectName().isEmpty()) ++index;
        }
        name += '#' + QString::number(index);
      }
    }
    parts.prepend(name);
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
  }
  return parts.join('/');
}

int textWidth(const QFontMetrics& fm, const QString& text)
{
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

int textHeight(const QFontMetrics& fm, const QString& text)
{
  return fm.height() * int(text.count('\n') + 1);
}

// The part of a widget that shows, inside each of its parents up to its window; a scrolling
// viewport ends the chain, since what it hides can be scrolled to.
QRect shownPart(const QWidget* w)
{
  QRect shown = w->rect();
  QPoint offset;
  for (const QWidget* child = w; !child->isWindow(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (scroll && scroll->viewport() == parent) break;
    offset += child->pos();
    shown &= parent->rect().translated(-offset);
  }
  return shown;
}

// The room a text has in its control, and the text it shows.
struct TextRoom {
  QString text;
  QSize need; // the size the text and what goes with it needs
  QSize have; // the size the control gives it
  bool wraps = false;
};

std::optional<TextRoom> roomOf(QWidget* w)
{
  QStyle* style = w->style();
  const QFontMetrics fm(w->font());
  TextRoom r;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (!label->pixmap().isNull() || label->text().isEmpty()) return std::nullopt;
    r.text = plain(label->text());
    const int frame = label->frameWidth() * 2 + label->margin() * 2;
    const int indent = label->indent() > 0 ? label->indent() : 0;
    r.have = label->contentsRect().size() - QSize(frame - label->frameWidth() * 2 + indent, 0);
    if (label->wordWrap()) {
      r.wraps = true;
      r.need = QSize(0, label->heightForWidth(label->width()) - frame);
      r.have.setWidth(0);
      // What cannot be broken (a word; in Japanese, little) is cut, not wrapped.
      QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, r.text);
      for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0; from = to, to = breaks.toNextBoundary())
        r.need.setWidth(std::max(r.need.width(), fm.horizontalAdvance(r.text.mid(from, to - from).trimmed())));
      r.have.setWidth(label->contentsRect().width() - label->margin() * 2);
    } else {
      r.need = QSize(textWidth(fm, r.text), textHeight(fm, r.text));
    }
    return r;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (button->text().isEmpty()) return std::nullopt;
    r.text = plain(button->text());
    const QSize text(textWidth(fm, r.text), textHeight(fm, r.text));
    const bool icon = !button->icon().isNull();
    const QSize iconSize = icon ? button->iconSize() : QSize();
    if (auto* tool = qobject_cast<QToolButton*>(w)) {
      const Qt::ToolButtonStyle s = tool->toolButtonStyle();
      if (s == Qt::ToolButtonIconOnly && icon) return std::nullopt;
      QSize need = text;
      if (icon && s == Qt::ToolButtonTextUnderIcon)
        need = QSize(std::max(text.width(), iconSize.width()), text.height() + iconSize.height());
      if (icon && s == Qt::ToolButtonTextBesideIcon)
        need = QSize(text.width() + iconSize.width() + 4, std::max(text.height(), iconSize.height()));
      r.need = need;
      r.have = tool->size() - QSize(6, 6); // the button's frame and margin
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
      const int indicator =
          style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
      const int spacing =
          style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
      r.need = QSize(text.width() + indicator + spacing + (icon ? iconSize.width() + 4 : 0), text.height());
      r.have = w->size();
    } else {
      const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
      r.need = QSize(text.width() + (icon ? iconSize.width() + 4 : 0) + margin, text.height());
      r.have = w->size();
    }
    return r;
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (group->title().isEmpty()) return std::nullopt;
    r.text = plain(group->title());
    const int indicator = group->isCheckable() ? style->pixelMetric(QStyle::PM_IndicatorWidth) + 6 : 0;
    r.need = QSize(textWidth(fm, r.text) + indicator + 16, fm.height());
    r.have = group->size();
    return r;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->currentText().isEmpty()) return std::nullopt;
    r.text = combo->currentText();
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = r.text;
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    r.need = QSize(fm.horizontalAdvance(r.text) +
                       (combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4),
                   fm.height());
    r.have = field.size();
    return r;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal ||
        edit->parentWidget()->inherits("QComboBox") || edit->parentWidget()->inherits("QAbstractSpinBox"))
      return std::nullopt;
    r.text = edit->text();
    const QMargins m = edit->textMargins();
    r.need = QSize(fm.horizontalAdvance(r.text) + 4, fm.height());
    r.have = edit->contentsRect().size() -
             QSize(m.left() + m.right() + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit), 0);
    return r;
  }
  return std::nullopt;
}

bool isControl(const QWidget* w)
{
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// Inspects what shows of `root` (a window, a dialog, a tab page) and records each fault.
void inspect(QWidget* root, const QString& context, Audit& audit)
{
  const auto check = [&](QWidget* w) {
    if (!w->isVisible() || w->width() <= 0) return;
    const QString where = placeOf(w);
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      const QFontMetrics fm(tabs->font());
      const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        const QString text = plain(tabs->tabText(i));
        audit.captions[where + "#tab" + QString::number(i)] = text;
        const QRect tab = tabs->tabRect(i);
        if (!tabs->rect().contains(tab))
          audit.fault(context, where, text, "tab outside its bar");
        else if (tab.width() < fm.horizontalAdvance(text) + space - 2)
          audit.fault(context, where, text,
                      QString("tab %1 px for %2").arg(tab.width()).arg(fm.horizontalAdvance(text) + space));
      }
      return;
    }
    const auto room = roomOf(w);
    if (!room) return;
    // Texts of Qt's own dialogs come from Qt's translations, and the rows of lists are names of
    // things (threads, leathers), not captions.
    bool ours = !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w);
    for (const QWidget* p = w; p && ours; p = p->parentWidget())
      ours = !p->inherits("QColorDialog") && !p->inherits("QFileDialog") && !p->inherits("QAbstractItemView");
    if (ours) audit.captions[where] = room->text;
    if (room->need.width() > room->have.width())
      audit.fault(context, where, room->text,
                  QString("needs %1 px across, has %2").arg(room->need.width()).arg(room->have.width()));
    if (room->need.height() > room->have.height())
      audit.fault(context, where, room->text,
                  QString("needs %1 px down, has %2").arg(room->need.height()).arg(room->have.height()));
    // A control not shown at all (beyond its window's edge until the window is widened) has
    // nothing clipped.
    const QRect shown = shownPart(w);
    if (!shown.isEmpty() && shown != w->rect())
      audit.fault(
          context, where, room->text,
          QString("shows %1 × %2 of %3 × %4").arg(shown.width()).arg(shown.height()).arg(w->width()).arg(w->height()));
  };
  check(root);
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  for (QWidget* w : all) check(w);

  // Controls that share a parent do not cover one another.
  std::map<QWidget*, std::vector<QWidget*>> byParent;
  for (QWidget* w : all)
    if (w->isVisible() && isControl(w) && w->parentWidget() && !w->parentWidget()->inherits("QComboBox") &&
        !w->parentWidget()->inherits("QTabBar") && !w->parentWidget()->inherits("QAbstractSpinBox"))
      byParent[w->parentWidget()].push_back(w);
  for (const auto& [parent, controls] : byParent)
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j)
        if (controls[i]->geometry().intersects(controls[j]->geometry())) {
          const auto a = roomOf(controls[i]);
          audit.fault(context, placeOf(controls[i]), a ? a->text : QString(), "covers " + placeOf(controls[j]));
        }
}

// The phrases of one language by their English phrase, for captions shown without a key.
std::multimap<QString, QString> phrasesByEnglish(const std::string& lang)
{
  std::multimap<QString, QString> byEnglish;
  const auto table = programTranslations().LangDict();
  const TIndividualLang& english = *table->language("en");
  const TIndividualLang* other = table->language(lang);
  for (const auto& [key, phrase] : english) {
    const std::string* found = other->tryGetValue(key);
    if (found && *found != phrase)
      byEnglish.emplace(QString::fromStdString(phrase).trimmed(), QString::fromStdString(*found));
  }
  return byEnglish;
}

// Names and words a caption may show alike in every language.
bool sameInEveryLanguage(QString text)
{
  static const QRegularExpression names("\\b(Skivora|OK|SVG|DXF|PDF|STL|PNG|JPEG|TSV|JSON|mm|in|degree|MeiSi|Liuhua|"
                                        "Vinimo|Julius|Koch|DejaVu|Sans|Serif|Mono|Noto|CJK|JP|"
                                        "YouTube|URL|Web|ID)\\b");
  text.remove(names);
  return !text.contains(QRegularExpression("[A-Za-z]{3,}"));
}

// A caption shown in `lang` as in English: a fault where the table has a phrase of that language
// for the English text, or, in Japanese, wherever it holds English words.
void compareWithEnglish(const Captions& english, const Audit& audit, const std::string& lang,
                        std::vector<std::string>& faults)
{
  const auto phrases = phrasesByEnglish(lang);
  for (const auto& [where, text] : audit.captions) {
    const auto en = english.find(where);
    if (en == english.end() || en->second != text || sameInEveryLanguage(text)) continue;
    // The documents window speaks Japanese in Japanese and English in every other language.
    if (lang != "ja" && where.startsWith("frmDocuments")) continue;
    const auto phrase = phrases.find(text.trimmed());
    if (phrase != phrases.end())
      faults.push_back(
          (audit.lang + " " + where + " \"" + text + "\": left English, the table has \"" + phrase->second + "\"")
              .toStdString());
    else if (lang == "ja")
      faults.push_back((audit.lang + " " + where + " \"" + text + "\": left English").toStdString());
  }
}

} // namespace

// Prompts that hand each dialog the window would show to the test instead.
class InspectingPrompts : public test::ScriptedWindowPrompts {
public:
  using ScriptedWindowPrompts::ScriptedWindowPrompts;
  static inline std::function<void(QDialog&)> shown;
  bool showDialog(QDialog& dialog) override
  {
    if (shown) shown(dialog);
    return false;
  }
};

class CaptionsWindow : public test::MainWindowFixture {
protected:
  CaptionsWindow() : MainWindowFixture("captions-window", [] { return std::make_unique<InspectingPrompts>(g_answers); })
  {
  }
  static inline test::PromptAnswers g_answers;
  QDialog* m_inspecting = nullptr;

  // Every page of the top tabs and of the right tabs, and the window around them.
  void inspectWindow(Audit& audit, const QString& lang)
  {
    audit.lang = lang;
    window->ApplyLanguage(lang.toStdString());
    QApplication::processEvents();
    QTabWidget* top = window->tabConTop;
    for (int i = 0; i < top->count(); ++i) {
      top->setCurrentIndex(i);
      QApplication::processEvents();
      inspect(window.get(), top->widget(i)->objectName(), audit);
    }
    QTabWidget* right = window->findChild<QTabWidget*>("tabRight");
    for (int i = 0; i < right->count(); ++i) {
      window->showRightTab(true, right->widget(i)->objectName());
      QApplication::processEvents();
      inspect(window.get(), right->widget(i)->objectName(), audit);
    }
    window->showRightTab(false, {});
  }

  // A dialog as the program shows it: translated, shown, each page of its tabs in turn.
  void inspectDialog(QDialog& dialog, Audit& audit)
  {
    // The timer that closes modal dialogs leaves this one alone until it has been read whole:
    // closed halfway, its hidden controls would be skipped, as often as the timer came first.
    m_inspecting = &dialog;
    window->PrepareDialog(&dialog);
    dialog.show();
    QApplication::processEvents();
    const QString name = dialog.objectName().isEmpty() ? dialog.metaObject()->className() : dialog.objectName();
    if (dialog.width() > 1366 || dialog.height() > 768 - 40)
      audit.fault(name, name, dialog.windowTitle(),
                  QString("%1 × %2 does not fit the screen").arg(dialog.width()).arg(dialog.height()));
    const QList<QTabWidget*> tabs = dialog.findChildren<QTabWidget*>();
    inspect(&dialog, name, audit);
    for (QTabWidget* pages : tabs)
      for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        inspect(&dialog, name, audit);
      }
    dialog.hide();
    m_inspecting = nullptr;
  }

  // Every dialog: those the commands open for each use, through the commands, and those the
  // window keeps for the run.
  void inspectDialogs(Audit& audit)
  {
    std::set<QString> inspected;
    const auto inspectOnce = [&](QDialog& dialog) {
      if (auto* stl = qobject_cast<TfrmSTLExportOptions*>(&dialog))
        stl->setMultiLang(window->state().settings.FMultiLang, window->state().settings.FLangID);
      if (!inspected.insert(dialog.objectName() + dialog.metaObject()->className()).second) return;
      inspectDialog(dialog, audit);
      if (auto* toolbox = qobject_cast<TfrmChangeStitchingHoleType*>(&dialog)) {
        EXPECT_EQ(toolbox->lblPTB_Title->font().pointSizeF(), 18.0) << audit.lang.toStdString();
      }
    };
    InspectingPrompts::shown = inspectOnce;
    window->generators().setRunDialog([&](QDialog& dialog) {
      inspectOnce(dialog);
      return false;
    });
    // Dialogs run modally by themselves are inspected and closed as they come up.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog != m_inspecting) {
        inspectOnce(*dialog);
        dialog->reject();
      }
    });
    modal.start(20);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"frmChangeStitchingHoleType", [&] { window->stitchCommands().actChangeStitchingHoleShapeExecute(); }},
        {"ThreadPickerForm",
         [&] {
           // The command opens it for a drawing with holes; made here as the command makes it.
           TThreadPickerForm picker(window.get(), *window, window->state().settings.FLangID, false);
           inspectOnce(picker);
         }},
        {"frmEditPallet", [&] { window->canvas().btnEditPaletteClick(); }},
        {"frmSecretFeatures", [&] { window->generators().actOpenSecretFeatureListExecute(); }},
        {"frmBoxJoint", [&] { window->generators().actSecret_BoxJointExecute(); }},
        {"frmJigsaw", [&] { window->generators().btnJigSawClick(); }},
        {"frmWatchWizard", [&] { window->generators().btnWatchBandClick(); }},
        {"frmDocuments", [&] { window->findChild<QAction*>("actShowDonation")->trigger(); }},
        {"frmOptions", [&] { window->findChild<QAction*>("actOpenOptions")->trigger(); }},
        {"frmFontList", [&] { window->findChild<QAction*>("actEditFontList")->trigger(); }},
    };
    for (const auto& [name, open] : commands) {
      open();
      QApplication::processEvents();
      EXPECT_TRUE(std::any_of(inspected.begin(), inspected.end(), [&](const QString& i) { return i.startsWith(name); }))
          << name << " was not shown";
    }
    modal.stop();
    InspectingPrompts::shown = nullptr;
    window->generators().setRunDialog(nullptr);
    for (QDialog* dialog : window->findChildren<QDialog*>()) inspectOnce(*dialog);
  }
};

TEST_F(CaptionsWindow, EveryCaptionFitsInEachLanguage)
{
  window->resize(1366, 768);
  QApplication::processEvents();
  std::map<QString, Audit> audits;
  for (const QString lang : {"en", "de", "ja"}) {
    inspectWindow(audits[lang], lang);
    EXPECT_EQ(window->size(), QSize(1366, 768)) << lang.toStdString();
    inspectDialogs(audits[lang]);
  }
  for (const QString lang : {"en", "de", "ja"}) {
    for (const auto& f : audits[lang].faults) ADD_FAILURE() << f;
    if (lang == "en") continue;
    std::vector<std::string> english;
    compareWithEnglish(audits["en"].captions, audits[lang], lang.toStdString(), english);
    for (const auto& f : english) ADD_FAILURE() << f;
  }
}
