#!/usr/bin/env python3
"""The machine's apt sources turned into deb-src entries for the Windows libraries' sources:
deb_src_sources_test.py PATH/TO/deb_src_sources.py"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else None


def run(files, release="bookworm"):
    """Runs the script over an apt folder holding FILES (relative path: text)."""
    with tempfile.TemporaryDirectory() as etc:
        os.makedirs(os.path.join(etc, "sources.list.d"))
        for path, text in files.items():
            with open(os.path.join(etc, path), "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        done = subprocess.run([sys.executable, SCRIPT, release, etc], capture_output=True, text=True)
        return done.returncode, done.stdout


def stanzas(text):
    return [dict(line.split(": ", 1) for line in block.splitlines() if not line.startswith(" "))
            for block in text.strip().split("\n\n") if block.strip()]


class DebSrcSources(unittest.TestCase):
    def test_deb822_entries_keep_address_keys_and_the_release_suites(self):
        code, out = run({"sources.list.d/debian.sources": """\
            Types: deb
            # a comment inside the stanza
            URIs: http://mirror.example/debian
            Suites: bookworm bookworm-updates trixie
            Components: main contrib
            Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

            Types: deb
            URIs: http://mirror.example/debian-security
            Suites: bookworm-security
            Components: main
            Signed-By:
             -----BEGIN PGP PUBLIC KEY BLOCK-----
             .
             mQINBGP
             -----END PGP PUBLIC KEY BLOCK-----

            Types: deb
            Enabled: no
            URIs: http://off.example/debian
            Suites: bookworm
            Components: main

            Types: deb
            URIs: https://vendor.example/apt
            Suites: nodistro
            Components: main
            """})
        self.assertEqual(code, 0)
        found = stanzas(out)
        self.assertEqual([s["Types"] for s in found], ["deb-src", "deb-src"])
        self.assertEqual(found[0]["URIs"], "http://mirror.example/debian")
        self.assertEqual(found[0]["Suites"], "bookworm bookworm-updates")
        self.assertEqual(found[0]["Components"], "main contrib")
        self.assertEqual(found[0]["Signed-By"], "/usr/share/keyrings/debian-archive-keyring.gpg")
        self.assertIn("\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBGP\n", out, "an inline key stays whole")

    def test_one_line_entries_become_deb_src_with_their_options(self):
        code, out = run({
            "sources.list": """\
                # deb-src http://commented.example/debian bookworm main
                deb [arch=amd64 signed-by=/k.gpg] http://mirror.example/debian bookworm main non-free  # trailing
                deb-src http://mirror.example/debian bookworm main
                deb http://mirror.example/debian bullseye main
                """,
            "sources.list.d/security.list": "deb http://security.example/debian-security bookworm-security main\n",
            "sources.list.d/vendor.list.disabled": "deb http://vendor.example/apt bookworm main\n",
        })
        self.assertEqual(code, 0)
        self.assertEqual(stanzas(out), [
            {"Types": "deb-src", "URIs": "http://mirror.example/debian", "Suites": "bookworm",
             "Components": "main non-free", "Architectures": "amd64", "Signed-By": "/k.gpg"},
            {"Types": "deb-src", "URIs": "http://security.example/debian-security", "Suites": "bookworm-security",
             "Components": "main"},
        ])

    def test_no_source_for_the_release_fails_with_a_reason(self):
        for files in ({}, {"sources.list": "deb http://mirror.example/debian bullseye main\n"}):
            with self.subTest(files=files):
                code, out = run(files)
                self.assertEqual(code, 1)
                self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
