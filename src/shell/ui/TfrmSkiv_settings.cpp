// The main window's settings, font-list and Help-menu commands: the options dialog, the font
// list, the about box, the donation page, the help pages and the maker's web pages.
#include "document/SettingsState.h"
#include "shell/InterfaceTextRules.h"
#include "shell/OptionsDialogRules.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/OpenURL.h"
#include "shell/ui/TextControls.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmAbout.h"
#include "shell/ui/TfrmDocuments.h"
#include "shell/ui/TfrmFontList.h"
#include "shell/ui/TfrmLengthAdjustDialog.h"
#include "shell/ui/TfrmOptions.h"
#include "shell/ui/TfrmSkiv.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// A label that runs an action when clicked.
class ActionLabel : public QLabel {
public:
  ActionLabel(QAction* action, QWidget* parent) : QLabel(parent), m_action(action)
  {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
  }

protected:
  // Only a left-button release runs the action, and only while the action is enabled, so a command
  // switched off in the menu is off on its label too. The event then goes on to QLabel as usual.
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    if (event->button() == Qt::LeftButton && m_action && m_action->isEnabled()) m_action->trigger();
    QLabel::mouseReleaseEvent(event);
  }

private:
  // Not owned. The null test does not notice a deleted action, so the action has to outlive the
  // label.
  QAction* m_action;
};

} // namespace

void TfrmSkiv::FitControlFontToText(QWidget* control)
{
  // The qualifier picks the free function of the namespace. Without it the member's own name would
  // be found first and the method would call itself without end.
  ui::FitControlFontToText(control);
}

// Makes the commands first and then the labels, timer and dialogs that use them. The order
// matters: an ActionLabel copies its action pointer when it is made, so actOpenOptions,
// actVisitYouTube and actShowDonation must already be set. The Edit and Help menus,
// actShowLicenseAgreement, the right panel's layout and m_globalEdit have to exist before the
// call.
void TfrmSkiv::buildSettingsCommands()
{
  miEdit->addSeparator();
  actOpenOptions = addAction(miEdit, "actOpenOptions", "Settings...");
  connect(actOpenOptions, &QAction::triggered, this, [this] { actOpenOptionsExecute(); });
  actEditFontList = addAction(miEdit, "actEditFontList", "Edit Available Font List");
  connect(actEditFontList, &QAction::triggered, this, [this] { actEditFontListExecute(); });

  // The help pages and the maker's pages come before the program's own documents.
  const auto helpAction = [this](const char* name, const char* text, void (TfrmSkiv::*handler)()) {
    QAction* action = addAction(nullptr, name, text);
    // Each action goes directly before actShowLicenseAgreement, so the order of the helpAction
    // calls below is the order in the menu. The separators are placed the same way.
    miHelp->insertAction(actShowLicenseAgreement, action);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  actViewHotKeyList = helpAction("actViewHotKeyList", "Hot Keys & Shortcut Keys", &TfrmSkiv::actViewHotKeyListExecute);
  actVisitFAQ = helpAction("actVisitFAQ", "Read Frequentry Asked Questions (FAQ)", &TfrmSkiv::actVisitFAQExecute);
  actViewReleaseNotes = helpAction("actViewReleaseNotes", "View Release Notes", &TfrmSkiv::actViewReleaseNotesExecute);
  miHelp->insertSeparator(actShowLicenseAgreement);
  actVisitYouTube = helpAction("actVisitYouTube", "Watch Tutorial Videos", &TfrmSkiv::actVisitYouTubeExecute);
  actVisitWebsite = helpAction("actVisitWebsite", "Check Updates On Website", &TfrmSkiv::actVisitWebsiteExecute);
  actVisitTwitter = helpAction("actVisitTwitter", "Visit X(Twitter)", &TfrmSkiv::actVisitTwitterExecute);
  miHelp->insertSeparator(actShowLicenseAgreement);
  actShowDonation = addAction(miHelp, "actShowDonation", "Make A Donation");
  connect(actShowDonation, &QAction::triggered, this, [this] { actShowDonationExecute(); });
  miHelp->addSeparator();
  actShowAbout = addAction(miHelp, "actShowAbout", "&About Skivora...");
  connect(actShowAbout, &QAction::triggered, this, [this] { actShowAboutExecute(); });

  // Belongs to no menu yet. FillLanguageList puts it at the end of the language menu and keeps it
  // alive when that menu is rebuilt.
  miBecomeATranslator = addAction(nullptr, "miBecomeATranslator", "Help Translate Skivora...");
  connect(miBecomeATranslator, &QAction::triggered, this, [this] { miBecomeATranslatorClick(); });

  // The foot of the right-hand panel opens the settings too.
  Label32 = new ActionLabel(actOpenOptions, pnlRight);
  Label32->setObjectName("Label32");
  Label32->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pnlRight->layout()->addWidget(Label32);

  // The tutorial hint panel over the canvas: videos and donations.
  auto* tutorialRow = new QHBoxLayout(pnlTutorial);
  tutorialRow->setContentsMargins(8, 4, 4, 4);
  lblYouTube = new ActionLabel(actVisitYouTube, pnlTutorial);
  lblYouTube->setObjectName("lblYouTube");
  lblDonation = new ActionLabel(actShowDonation, pnlTutorial);
  lblDonation->setObjectName("lblDonation");
  tutorialRow->addWidget(lblYouTube);
  tutorialRow->addWidget(lblDonation);
  pnlTutorial->setAutoFillBackground(true);

  // Only prepared here, with a period of three seconds. Nothing in this method starts it;
  // actOpenOptionsExecute starts or stops it after the dialog is accepted.
  timerCheckUpdate = new QTimer(this);
  timerCheckUpdate->setObjectName("timerCheckUpdate");
  timerCheckUpdate->setInterval(3000);

  // Shared by the options and length dialogs, so that their problems appear through the window's
  // own prompts.
  const auto report = [this](const QString& message) { m_prompts->showProblem(this, message); };
  frmOptions = new TfrmOptions(this, report);
  frmFontList = new TfrmFontList(this);
  frmLengthAdjustDialog = new TfrmLengthAdjustDialog(this, m_globalEdit.get(), report);
  // Passes the member to its own setter. The assignment changes nothing, but the actions and the
  // video label made above take the state that fits the addresses.
  setMakerAddresses(m_makerAddresses);
}

// Stores the addresses and switches off what has no target. It touches the menu actions and
// lblYouTube without a null test, so it may be called only after buildSettingsCommands has made
// them. The translator page needs no switch here, because miBecomeATranslatorClick looks at its
// address at each click.
void TfrmSkiv::setMakerAddresses(const MakerAddresses& addresses)
{
  m_makerAddresses = addresses;
  actVisitTwitter->setEnabled(!addresses.xPage.empty());
  actVisitWebsite->setEnabled(!addresses.website.empty());
  actVisitYouTube->setEnabled(!addresses.videoChannel.empty());
  lblYouTube->setVisible(!addresses.videoChannel.empty());
  // The about box was built with the former addresses. Clearing the pointer makes
  // actShowAboutExecute build a new one, while deleteLater lets a box that is still handling an
  // event finish first.
  if (frmAbout) {
    frmAbout->deleteLater();
    frmAbout = nullptr;
  }
}

// Sets the widths, hints and captions that depend on the language. Controls looked up by name are
// skipped when they do not exist, but Label32, lblYouTube and lblDonation are used directly and
// must have been made by buildSettingsCommands.
void TfrmSkiv::applyLanguageTexts(const std::string& langId)
{
  // The language's width is the button's width unless its caption needs more: a longer
  // translation widens the button instead of being cut.
  for (const ToolbarButtonWidth& button : toolbarButtonWidths(langId))
    if (auto* w = findChild<QWidget*>(button.name)) {
      // With the Fixed policy a layout goes by the size hint, raised to this minimum. For a width
      // of 80, a caption needing 60 gives 80 and one needing 110 asks for 110. Lifting the maximum
      // matters too, since an earlier limit would still hold the button at its old width.
      w->setMinimumWidth(button.width);
      w->setMaximumWidth(QWIDGETSIZE_MAX);
      w->setSizePolicy(QSizePolicy::Fixed, w->sizePolicy().verticalPolicy());
    }
  const auto hint = [this](const char* name, const char* key, const char* english) {
    if (auto* w = findChild<QWidget*>(name)) w->setToolTip(windowText(key, english));
  };
  hint("chkHighlightActiveLayer", "actLayer_HighlightShapesOnCurrentLayer",
       "Toggle Highlighting the shapes on the active layer");
  hint("btnAddLayer", "actLayer_AddNewLayer", "Add a new layer");
  hint("btnDeleteLayer", "actLayer_DeleteLayer", "Delete layer");
  // The text tool's hints, made before any language is chosen, follow it here.
  const auto tip = [this](const char* name, const QString& text) {
    if (auto* w = findChild<QWidget*>(name)) w->setToolTip(text);
  };
  tip("nbTextTracking", windowText("nbTextTracking_hint", "Text Stretch"));
  tip("nbTextRadius1", windowText("nbTextRadius1_hint", "Text Radius"));
  tip("chkTextCCW", windowText("chkTextCCW_hint", "Draw arched text counter-clockwise (badge bottom text)"));
  if (auto* lint = findChild<QAction*>("FMiShowLintWarnings"))
    lint->setText(windowText("showLintWarnings", "Show drawing-check warnings"));
  Label32->setText(windowText("actOpenOptions", "Settings..."));
  lblYouTube->setText(windowText("actVisitYouTube", "Watch Tutorial Videos"));
  lblDonation->setText(windowText("actShowDonation", "Make A Donation"));
}

// --- Settings ---

void TfrmSkiv::actOpenOptionsExecute()
{
  // A reference into the live settings, not a copy: the dialog is filled from it, and the accepted
  // values are applied to it below. A cancelled dialog returns before anything is applied.
  TSK_Options& options = m_state->settings.FOptions;
  PrepareDialog(frmOptions);
  frmOptions->showOptions(options);
  if (!m_prompts->showDialog(*frmOptions)) return;

  const OptionsDialogOutcome outcome = applyOptionsDialog(options, frmOptions->values());
  // The default pitch mode also becomes the current one, both in the stored control state and on
  // the matching radio button, so that the two agree.
  m_state->settings.FSettingsControls.rbFixedPitch = options.IsFixedPitchDefault;
  if (auto* pitch = findChild<QAbstractButton*>(options.IsFixedPitchDefault ? "rbFixedPitch" : "rbAutoPitchAdjust"))
    pitch->setChecked(true);
  // A running timer is left alone, because starting it again would begin its three seconds anew.
  if (!outcome.updateTimerEnabled)
    timerCheckUpdate->stop();
  else if (!timerCheckUpdate->isActive())
    timerCheckUpdate->start();
  // The rest is needed only when the unit of length changed: the texts, the number boxes and the
  // status line all show lengths.
  if (!outcome.unitChanged) return;

  PrepareDialog(this); // "mm" words become "in" or back
  if (m_numberBoxes) m_numberBoxes->UnitModeChanged(options.LengthFormatSettings);
  refreshStatusTexts();
}

// Lets the user edit a copy of the font list and takes it back only if the dialog is accepted. The
// text part is then refilled, since it offers the same list.
void TfrmSkiv::actEditFontListExecute()
{
  FontListBox& fonts = m_state->settings.FSettingsControls.cmbFontNames;
  PrepareDialog(frmFontList);
  frmFontList->setFontLines(fonts.items);
  frmFontList->ensurePreviewText(m_state->settings.FLangID);
  if (!m_prompts->showDialog(*frmFontList)) return;
  fonts.items = frmFontList->fontFamilies();
  // The old index may point past the end of the new list or at another font, so the first entry is
  // chosen, or -1 for an empty list.
  fonts.selected = fonts.items.empty() ? -1 : 0;
  m_textPart->FillFontNames();
}

// --- About box and documents ---

void TfrmSkiv::actShowAboutExecute()
{
  // Made at the first use and kept for later ones, until setMakerAddresses drops it.
  if (!frmAbout) frmAbout = new TfrmAbout(this, m_makerAddresses);
  frmAbout->lblVersion->setText("ver3.7.5");
  frmAbout->showOver(this);
}

void TfrmSkiv::actShowDonationExecute()
{
  // Lives only for this call, so it takes the current addresses and language at each opening and
  // needs no clearing when they change.
  TfrmDocuments documents(this, m_makerAddresses);
  PrepareDialog(&documents);
  documents.showDonation(m_state->settings.FLangID);
  m_prompts->showDialog(documents);
}

// --- Help pages and the maker's pages ---

void TfrmSkiv::OpenHelpPage(const std::string& name)
{
  try {
    OpenOwnFile(m_helpPages.write(m_state->settings.FAppDataPath, name, m_state->settings.FLangID));
  } catch (const std::exception& e) {
    m_prompts->showProblem(this, QString::fromStdString(e.what()));
  }
}

void TfrmSkiv::actViewHotKeyListExecute()
{
  OpenHelpPage(kHelpHotKeys);
}

void TfrmSkiv::actViewReleaseNotesExecute()
{
  OpenHelpPage(kHelpReleaseNotes);
}

void TfrmSkiv::actVisitFAQExecute()
{
  OpenHelpPage(kHelpFaq);
}

void TfrmSkiv::miBecomeATranslatorClick()
{
  // Without a translator page on the web, the built-in help page on translating is opened instead,
  // so the command has a result either way.
  if (m_makerAddresses.translatorPage.empty())
    OpenHelpPage(kHelpTranslating);
  else
    OpenURL(QString::fromStdString(m_makerAddresses.translatorPage));
}

void TfrmSkiv::actVisitTwitterExecute()
{
  // No test for an empty address: setMakerAddresses disables this action while there is none. The
  // website and video commands rely on the same rule.
  OpenURL(QString::fromStdString(m_makerAddresses.xPage));
}

void TfrmSkiv::actVisitWebsiteExecute()
{
  const MakerAddresses& a = m_makerAddresses;
  // The address is chosen at the click from the general and the Japanese one by the current
  // language, so a language change needs no update here.
  OpenURL(QString::fromStdString(MakerAddresses::edition(a.website, a.websiteJa, m_state->settings.FLangID)));
}

void TfrmSkiv::actVisitYouTubeExecute()
{
  const MakerAddresses& a = m_makerAddresses;
  OpenURL(QString::fromStdString(MakerAddresses::edition(a.videoChannel, a.videoChannelJa, m_state->settings.FLangID)));
}

} // namespace skivora::ui
