/*
 * Builds the help text printed for --help. HelpOptionLines holds one line per option word.
 * HelpText wraps those lines in the usage, the keys and a Files section whose paths come from the
 * host folders and are shown through PathForUser.
 */
#include "frontend/help.h"

#include "frontend/options_file.h"
#include "frontend/picker.h"
#include "frontend/session.h"
#include "host/host.h"

#ifndef LUMO_DOC_DIR
// The build may set LUMO_DOC_DIR. This default is used otherwise, and it is joined to the manual
// line by adjacent string literal concatenation.
#define LUMO_DOC_DIR "/usr/share/doc/lumo"
#endif

std::string PathForUser(const std::string& path, const std::string& homeName) {
  const std::string home = HostUserFolder(HostHomeFolder);
  // Only the home folder itself, or a path below it followed by '/', is rewritten. With home
  // "/home/u", "/home/u/x" becomes "~/x" and "/home/u" becomes "~", but "/home/ux" is unchanged.
  // An empty home or "/" turns the rewrite off, since otherwise nearly every absolute path would
  // match.
  if (!home.empty() && home != "/" && (path == home || path.compare(0, home.size() + 1, home + "/") == 0))
    return homeName + path.substr(home.size());
  return path;
}

namespace {

// An empty path, such as a folder the host could not name, prints as "(unknown)".
std::string Shown(const std::string& path) { return path.empty() ? "(unknown)" : PathForUser(path, "~"); }

}  // namespace

// Each option word starts two spaces in, with its text from column 22. A continuation line has
// spaces where the word would be.
std::string HelpOptionLines() {
  return "  --scale N          screen mode by scale 1..7 (default 4: 800x600)\n"
         "  --fastscale N      as --scale, drawing every second host row only\n"
         "  --skipframes N     show one frame in N (1..10)\n"
         "  --fullscreen       full screen, the default (the later of it and --window counts)\n"
         "  --bpp N            host colour depth 4, 8 (default), 16 or 32\n"
         "  --bootlogo         run the console's start-up program before the game\n"
         "  --palette FILE     shades and border colours from a 16-colour JASC-PAL file\n"
         "  --rominfos         show the cartridge information before starting\n"
         "  --input 10 NAMES   bind Up Down Left Right Start Select B A, turbo B, turbo A\n"
         "  --fnkeys 8 NAMES   bind the eight functions (the F-keys and Esc below)\n"
         "  --nospeedlimit     run as fast as possible\n"
         "  --noscreensaver    accepted; changes nothing\n"
         "  --showfps          show the frames per second\n"
         "  --hiscoresmem      keep the hiscores of the few games that hold them in RAM\n"
         "  --accurate         the published console behaviour where the default differs\n"
         "  --nosound          no sound\n"
         "  --window           a resizable window instead of full screen (F11 switches)\n"
         "  --pick [FOLDER]    without a ROM: choose a game from a list of the recent\n"
         "                     games and FOLDER (else the folder last used, else home)\n"
         "  --png              screenshots as PNG files instead of PCX\n"
         "  --desktop          per-game files in the data folder and screenshots in the\n"
         "                     pictures folder, as the menu entry starts the program\n"
         "  --rewind SECONDS   how far Backspace rewinds, 0..3600 (default 300; 0: off)\n"
         "  --blend            show each frame mixed with the one before it\n";
}

std::string HelpText() {
  // When the data folder is empty, the per-game line shows "(unknown)" rather than
  // DesktopPerGameFolder on its own.
  const std::string data = HostUserFolder(HostDataFolder);
  // The leading literals up to "Options:\n" join at compile time, so the + chain begins with a
  // std::string once HelpOptionLines() is added. The doc-folder macro likewise joins the literals
  // around it.
  return "Usage: lumo [OPTIONS] ROM        (ROM: a .gb file or a zip archive holding one)\n"
         "       lumo --pick [FOLDER] [OPTIONS]\n"
         "Lumo emulates the original Game Boy. Option words are not case-sensitive.\n"
         "\n"
         "Options:\n" +
         HelpOptionLines() +
         "\n"
         "Default keys: arrows = pad, Enter = Start, Tab = Select, Ctrl = B, Alt = A.\n"
         "  A game controller drives the pad unless a binding names a joystick.\n"
         "  On release: F1 background, F2 sprites, F5 save state, F7 load state,\n"
         "  F8 automatic screenshots, F9 screenshot, F10 reset, Esc quit.\n"
         "Desktop keys: F11 window or full screen, Pause, the key left of 1 fast-forward,\n"
         "  Backspace held rewinds, Alt+F4 quits. A .gb or .zip file dropped on the window\n"
         "  opens it.\n"
         "\n"
         "Files:\n"
         "  options file     " + Shown(OptionsFilePath()) + "\n"
         "                   (option words as above, read before the command line)\n"
         "  per-game files   battmem/ in the current directory; with --desktop\n"
         "                   " + Shown(data.empty() ? "" : data + DesktopPerGameFolder) + "\n"
         "  recent games     " + Shown(RecentListPath()) + " (with --pick or --desktop)\n"
         "  manual           man lumo, and " LUMO_DOC_DIR "/LUMO.TXT";
}
