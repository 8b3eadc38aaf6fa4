#pragma once
// The addresses the front end opens with the system: the game's page in the application store,
// the privacy policy and the feedback e-mail. The addresses themselves are build settings; every
// link goes through the device service, which opens http, https and mailto links only and never
// through a shell.
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

namespace links {

// The store's details page for this application: the store address, "details?id=" and the
// application's identifier (escaped).
std::string storePage();
std::string privacyPage();
// "mailto:" + the support address + "?subject=" + the escaped product name + "&body=".
std::string feedbackMail(std::string_view productName);

// Hands a link to the device; false when the device refused it.
bool open(eng::Engine& engine, const std::string& url);

}  // namespace links
