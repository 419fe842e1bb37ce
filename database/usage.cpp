// The usage text and the licence text, printed through the message catalogue.
#include "database/usage.h"

#include <cstdio>

#include "config/i18n.h"

// Prints the title with the version and the date, then the option list.
void showUsage() {
  // The text that _ hands back is itself the printf format, so the placeholders are part of the
  // message: a translated title has to keep both %s, version first and date second, because the
  // arguments are matched by position alone. Swapped words in a translation would put the date
  // where the version belongs, and an extra %s would read an argument that was never passed. A
  // literal percent sign added here must be written %%. The two constants go through a variable
  // argument list, which converts nothing to a C string, so they have to stay plain char pointers
  // or arrays.
  std::printf(_("vok  %s  (%s) - Tarnavel\n"
                "Usage: vok [options] [directory]\n"
                "\n"
                "directory:  Name of directory to change to.\n"
                "            Wildcards *, ? and [SET] are supported.\n"
                "\n"),
              kVokVersion, kVokDate);
  // One message, so that a translation keeps the columns of the whole list.
  std::fputs(_("options:\n"
               "  -a             Add current path to treefile\n"
               "  -aa            Add current and all parent paths to treefile\n"
               "  -A PATH        Add tree from PATH\n"
               "  -b             Ban current path\n"
               "  -c             direct CD mode\n"
               "  -d DRIVE       set DRIVE for stack & go files (DOS)\n"
               "  -e             add current path to Extra treefile\n"
               "  -ee            add current and all parent paths to Extra treefile\n"
               "  -E PATH        add tree from PATH to Extra treefile\n"
               "  -f FILE        use extra treeFile\n"
               "  +f FILE        add extra treeFile\n"
               "  -g             Graphics\n"
               "  -ga            Graphics, alternative navigation\n"
               "  -gc            Graphics, centered\n"
               "  -gd            Graphics, dump tree\n"
               "  -G PATH        set PATH Go-script\n"
               "  -GN            No Go-script\n"
               "  -h, --help     show this Help\n"
               "  -i             Ignore case\n"
               "  +i             Regard case\n"
               "  -I             Ignore diacritics\n"
               "  +I             Regard diacritics (default)\n"
               "  -j             Just go mode\n"
               "  -k             Keep paths\n"
               "  -K             Colors\n"
               "  -l ALIAS       aLias current directory\n"
               "  -L             print software License\n"
               "  -m DIR         Make DIR, add to treefile\n"
               "  -M DIR         Make DIR, add to extra treefile\n"
               "  -n PATH        use relative treefile in PATH\n"
               "  +n PATH        add relative treefile in PATH\n"
               "  -N             use Numbers\n"
               "  -o             use stdOut\n"
               "  -od            dump matches\n"
               "  -q             Quieter operation\n"
               "  -r DIR         Remove DIR\n"
               "  -rmtree DIR    Remove DIR recursive\n"
               "  -s             Scan disk from $HOME\n"
               "  -S PATH        Scan disk from PATH\n"
               "  +S PATH        Scan disk from PATH, create relative treefile\n"
               "  -t             Don't strip /tmp_mnt from paths\n"
               "  -T             Draw tree with ASCII characters\n"
               "  -u USER        use USER's treefile\n"
               "  +u USER        add USER's treefile\n"
               "  -v, --verbose  Verbose operation\n"
               "  -V, --version  print Version info\n"
               "  -w             Wild matching only\n"
               "  -x PATH        eXclude PATH during disk scan\n"
               "  -xf FILE       eXclude paths from FILE\n"
               "  -z NUMBER      set max stack siZe\n"
               "  -[NUMBER]      Push dir (NUMBER times)\n"
               "  +[NUMBER]      Pop dir (NUMBER times)\n"
               "  =              Show stack\n"),
             stdout);
}

// Prints the version line and the terms the program is distributed under.
void showLicense() {
  // Kept apart from the terms below because only this line has values to fill in, in the same
  // order as the usage title: version, then date. The two newlines at its end leave one blank line
  // before the terms. Both calls write to stdout and so share its buffer, which keeps the version
  // line ahead of the terms even when the output goes to a pipe or a file.
  std::printf(_("vok %s (%s) - Tarnavel\n\n"), kVokVersion, kVokDate);
  // With nothing to substitute, fputs sends the text out as it stands, so a percent sign in it or
  // in a translation is just a character. Unlike puts, it adds no newline, so the last literal
  // must keep its own \n or the shell prompt would follow on the same line. The compiler joins the
  // adjacent literals before _ is called, so the terms are looked up as one message, paragraphs
  // and blank lines included, and a translation has to supply all of them.
  std::fputs(_("This program is free software; you can redistribute it and/or modify\n"
               "it under the terms of the GNU General Public License as published by\n"
               "the Free Software Foundation; either version 2 of the License, or\n"
               "(at your option) any later version.\n"
               "\n"
               "This program is distributed in the hope that it will be useful,\n"
               "but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
               "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the\n"
               "GNU General Public License for more details.\n"
               "\n"
               "You should have received a copy of the GNU General Public License\n"
               "along with this program; if not, see <https://www.gnu.org/licenses/>.\n"),
             stdout);
}
