#!/usr/bin/env python3
"""Prints the machine's own apt sources for RELEASE as deb-src entries in deb822 form.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/*.list (one-line form) and *.sources
(deb822 form), as apt does, keeps the enabled "deb" entries whose suite is RELEASE or
RELEASE-something (updates, security, backports), and turns each into a "deb-src" entry with
the same address, suites, components and options, so that source packages come from the mirror
the machine already uses. Exits 1 when there is none.

usage: deb_src_sources.py RELEASE [APT_ETC]
"""
import glob
import os
import sys


def release_suite(suite, release):
    return suite == release or suite.startswith(release + "-")


def one_line_entries(path, release):
    """deb822 stanzas for the deb lines of a one-line sources file."""
    stanzas = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line.startswith("deb ") and not line.startswith("deb\t"):
                continue
            rest = line[3:].strip()
            options = {}
            if rest.startswith("["):
                end = rest.find("]")
                if end < 0:
                    continue
                for option in rest[1:end].split():
                    if "=" in option:
                        key, value = option.split("=", 1)
                        options[key] = value
                rest = rest[end + 1:].strip()
            words = rest.split()
            if len(words) < 2 or not release_suite(words[1], release):
                continue
            stanza = [("Types", "deb-src"), ("URIs", words[0]), ("Suites", words[1])]
            if len(words) > 2:
                stanza.append(("Components", " ".join(words[2:])))
            names = {"signed-by": "Signed-By", "trusted": "Trusted", "arch": "Architectures"}
            for key, value in options.items():
                if key in names:
                    stanza.append((names[key], value.replace(",", " ")))
            stanzas.append(stanza)
    return stanzas


def deb822_entries(path, release):
    """The enabled deb stanzas of a deb822 sources file, as deb-src stanzas."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    stanzas = []
    for block in text.split("\n\n"):
        fields = []
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and fields:
                fields[-1] = (fields[-1][0], fields[-1][1] + "\n" + line)
            elif ":" in line:
                key, value = line.split(":", 1)
                fields.append((key.strip(), value.strip()))
        values = {key.lower(): value for key, value in fields}
        if "deb" not in values.get("types", "").split():
            continue
        if values.get("enabled", "yes").strip().lower() in ("no", "false", "0"):
            continue
        suites = [s for s in values.get("suites", "").split() if release_suite(s, release)]
        if not suites or not values.get("uris"):
            continue
        stanza = []
        for key, value in fields:
            if key.lower() == "types":
                value = "deb-src"
            elif key.lower() == "suites":
                value = " ".join(suites)
            stanza.append((key, value))
        stanzas.append(stanza)
    return stanzas


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    release = sys.argv[1]
    etc = sys.argv[2] if len(sys.argv) == 3 else "/etc/apt"
    stanzas = []
    lists = [os.path.join(etc, "sources.list")] + sorted(glob.glob(os.path.join(etc, "sources.list.d", "*.list")))
    for path in lists:
        if os.path.isfile(path):
            stanzas += one_line_entries(path, release)
    for path in sorted(glob.glob(os.path.join(etc, "sources.list.d", "*.sources"))):
        stanzas += deb822_entries(path, release)
    if not stanzas:
        print(f"no apt source of the machine names {release}", file=sys.stderr)
        return 1
    print("\n\n".join("\n".join(f"{key}: {value}" for key, value in stanza) for stanza in stanzas))
    return 0


if __name__ == "__main__":
    sys.exit(main())
