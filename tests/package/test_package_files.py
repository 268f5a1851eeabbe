"""The Debian package's files as Debian's tools see them: lintian, AppStream, the menu entry, the
manual page, and one version and release date wherever they appear."""
import datetime
import gzip
import os
import re
import shutil
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

import harness
import package

APP_ID = harness.identity()["appId"]
ICON_SIZES = tuple(harness.identity()["iconSizes"])


def run(*args, env=None):
    r = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       timeout=300, env=env)
    return r.returncode, r.stdout, r.stderr


def read(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        return f.read()


class PackageFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = package.deb_path()
        cls.root = package.unpack(cls.deb)
        code, out, err = run("dpkg-deb", "--field", cls.deb)
        assert code == 0, err
        cls.control = dict(re.findall(r"^(\S+): (.*)$", out, re.M))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_lintian_reports_no_error_and_no_warning(self):
        # The experimental tag executable-in-usr-lib is the games layout Debian asks for
        # (/usr/lib/games/<package>), so only errors and warnings count.
        code, out, err = run("lintian", "--fail-on", "error,warning", "--display-level",
                             ">=warning", "--no-tag-display-limit", self.deb)
        self.assertEqual([l for l in out.splitlines() if re.match(r"[EW]: ", l)], [], out)
        self.assertEqual(code, 0, out + err)

    def test_appstream_metainfo_validates_and_names_the_menu_entry(self):
        metainfo = self.path("usr/share/metainfo/%s.metainfo.xml" % APP_ID)
        code, out, err = run("appstreamcli", "validate", "--no-net", metainfo)
        self.assertEqual(code, 0, out + err)
        # the tree as a whole: the launchable's desktop file and the icon are where it says
        code, out, err = run("appstreamcli", "validate-tree", "--no-net", self.root)
        self.assertEqual(code, 0, out + err)
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual(component.findtext("provides/binary"), "zarvik")
        self.assertEqual(component.findtext("metadata_license"), "CC0-1.0")
        self.assertEqual(component.findtext("project_license"), "MIT")
        self.assertEqual(sorted(c.text for c in component.findall("supports/control")),
                         ["gamepad", "keyboard", "pointing"])
        self.assertIsNotNone(component.find("content_rating"))
        self.assertTrue(os.path.isfile(self.path("usr/games/zarvik")))

    def test_menu_entry_validates_and_names_the_window_class_the_programs_set(self):
        entry = self.path("usr/share/applications/%s.desktop" % APP_ID)
        code, out, err = run("desktop-file-validate", entry)
        self.assertEqual((code, out + err), (0, ""))
        main, action = read(entry).split("\n[Desktop Action play]\n")
        keys = dict(re.findall(r"^([A-Za-z]+)=(.*)$", main, re.M))
        # the class half of WM_CLASS
        self.assertEqual(keys["StartupWMClass"], harness.identity()["windowClass"])
        self.assertEqual((keys["Exec"], keys["TryExec"], keys["Icon"]),
                         ("/usr/games/zarvik", "/usr/games/zarvik", harness.identity()["iconName"]))
        self.assertEqual(keys["Actions"], "play;")
        self.assertEqual(dict(re.findall(r"^([A-Za-z]+)=(.*)$", action, re.M)),
                         {"Name": "Play with the last settings", "Exec": "/usr/games/zarvik --play"})

    def test_manual_page_formats_without_warnings(self):
        page = self.path("usr/share/man/man6/zarvik.6.gz")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        env.pop("MANPAGER", None)
        env.pop("PAGER", None)
        code, out, err = run("man", "--warnings", "-l", page, env=env)
        self.assertEqual((code, err), (0, ""))
        text = re.sub(r".\x08", "", out)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "HOW TO PLAY", "LAUNCHER",
                        "FILES", "ENVIRONMENT"):
            self.assertRegex(text, r"(?m)^%s$" % section)
        for name in ("~/.local/share/zarvik", "launcher.ini", "score.dat", "log.txt", "HOME",
                     "XDG_DATA_HOME", "--play", "--help", "Alt+V", "Alt+S", "gamepad"):
            self.assertIn(name, text)

    def test_one_version_and_release_date_everywhere(self):
        version = self.control["Version"]
        self.assertRegex(version, r"^\d+\.\d+\.\d+$")
        changelog = read(self.path("usr/share/doc/zarvik/changelog.gz"))
        self.assertTrue(changelog.startswith("zarvik (%s) " % version), changelog)
        signed = re.search(r"^ -- .+>  \w{3}, (\d{1,2} \w{3} \d{4}) ", changelog, re.M)
        self.assertIsNotNone(signed, changelog)
        release = ET.parse(self.path("usr/share/metainfo/%s.metainfo.xml" % APP_ID)).getroot().find(
            "releases/release")
        self.assertEqual(release.get("version"), version)
        date = release.get("date")
        self.assertEqual(datetime.datetime.strptime(signed.group(1), "%d %b %Y").date().isoformat(),
                         date)
        header = read(self.path("usr/share/man/man6/zarvik.6.gz")).split("\n", 1)[0]
        self.assertEqual(header, '.TH ZARVIK 6 "%s" "Zarvik %s" "Games"' % (date, version))

    def test_control_file_section_dependencies_and_maintainer(self):
        c = self.control
        self.assertEqual((c["Package"], c["Section"]), ("zarvik", "games"))
        self.assertRegex(c["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        # computed from the executables' libraries, with the versions their symbols need
        for library in ("libirrlicht1.8", "libgtk-3-0", "libsdl2-mixer-2.0-0", "libxres1", "libc6"):
            self.assertRegex(c["Depends"], r"(^|, )%s( \(|,|$)" % re.escape(library))
        description = subprocess.run(["dpkg-deb", "--field", self.deb, "Description"],
                                     stdout=subprocess.PIPE, text=True, check=True).stdout
        self.assertGreaterEqual(len(description.splitlines()), 4, "an extended description")

    def test_games_layout_licence_and_icons(self):
        for path in ("usr/games/zarvik", "usr/lib/games/zarvik/zarvik",
                     "usr/lib/games/zarvik/launcher"):
            self.assertTrue(os.access(self.path(path), os.X_OK), path)
        self.assertEqual(os.path.realpath(self.path("usr/lib/games/zarvik/media")),
                         os.path.realpath(self.path("usr/share/games/zarvik/media")))
        self.assertTrue(os.path.isfile(self.path("usr/share/games/zarvik/media/rabbit.b3d")))
        copyright = read(self.path("usr/share/doc/zarvik/copyright"))
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("Copyright: 2026 The Zarvik developers\nLicense: Expat\n", copyright)
        self.assertIn("License: bitstream-vera\n", copyright)
        self.assertIn("DejaVu", copyright)
        for n in ICON_SIZES:
            icon = self.path("usr/share/icons/hicolor/%dx%d/apps/zarvik.png" % (n, n))
            with open(icon, "rb") as f:
                head = f.read(24)
            self.assertEqual(struct.unpack(">II", head[16:24]), (n, n))
        # nothing beside /usr: no configuration, no maintainer scripts
        self.assertEqual(os.listdir(self.root), ["usr"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
