#pragma once
// The maker's own addresses (web pages, social pages, donation addresses) and the check that a
// link may be handed to the desktop to open.
//
// The addresses are build settings: this build carries none, and a build for the maker fills
// them in. An empty address hides its label or choice and disables its command; the program
// never shows a placeholder in its stead.
#include <string>
#include <string_view>

namespace skivora {

struct MakerAddresses {
  std::string website;    // home page, where updates are announced
  std::string updateFile; // the daily check's update file (versions and catalogues)
  std::string websiteJa;  // its Japanese edition; the English one when empty
  std::string xPage;      // X (Twitter)
  std::string instagram;
  std::string videoChannel;    // tutorial video playlist
  std::string videoChannelJa;  // its Japanese edition; the English one when empty
  std::string translatorPage;  // where volunteers contribute translations
  std::string giftCardPage;    // the gift-card shop (Japanese interface only)
  std::string giftCardEmail;   // where gift cards are sent
  std::string donationService; // the online donation service's name, shown on its button
  std::string donationPage;    // the maker's page on that service
  std::string bitcoin;         // Native Segwit
  std::string ethereum;        // ERC20
  std::string ripple;
  std::string stellar;

  // The edition of a page for the interface language: Japanese for "ja" when there is one.
  static const std::string& edition(const std::string& english, const std::string& japanese, std::string_view langId)
  {
    return langId == "ja" && !japanese.empty() ? japanese : english;
  }
};

// The addresses this build was made with (all empty here).
const MakerAddresses& buildMakerAddresses();

// True only for an http or https address with a host: links come from catalogue files and
// downloads, and anything else handed to the desktop (a path, a file or script URL) could start
// a program.
bool isWebAddress(std::string_view address);

} // namespace skivora
