#!/usr/bin/env python3
"""The user's guide: every page is reachable from the contents and from the Windows help
project, every link and picture it names exists, and help.chm, when built, holds every page.

usage: help_guide.py <guide source folder> <help.chm or "">
"""
import os
import re
import subprocess
import sys
from html.parser import HTMLParser


class Links(HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value:
                self.targets.append(value)


def local_targets(path):
    parser = Links()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    return [t.split("#")[0] for t in parser.targets if not re.match(r"[a-z]+:", t) and t.split("#")[0]]


def main():
    src, chm = sys.argv[1], sys.argv[2]
    failures = []
    pages = sorted(f for f in os.listdir(src) if f.endswith(".html"))
    with open(os.path.join(src, "help.hhp"), encoding="utf-8") as f:
        project = f.read().split("[FILES]", 1)[1].split()
    with open(os.path.join(src, "toc.hhc"), encoding="utf-8") as f:
        contents = re.findall(r'name="Local" value="([^"]+)"', f.read())
    linked_from_index = set(local_targets(os.path.join(src, "index.html")))
    for page in pages:
        if page not in project:
            failures.append("%s is not in help.hhp" % page)
        if page not in contents:
            failures.append("%s is not in the contents (toc.hhc)" % page)
        if page != "index.html" and page not in linked_from_index:
            failures.append("%s is not linked from index.html" % page)
        for target in local_targets(os.path.join(src, page)):
            if not os.path.isfile(os.path.join(src, target)):
                failures.append("%s links to the missing %s" % (page, target))
            elif target not in project:
                failures.append("%s uses %s, which help.hhp leaves out" % (page, target))
    if chm:
        with open(chm, "rb") as f:
            if f.read(4) != b"ITSF":
                failures.append("%s is no compiled help file" % chm)
        listed = subprocess.run(["chmls", "list", chm], capture_output=True, text=True).stdout
        names = set(re.findall(r"/([^\s/]+\.(?:html|css))\s*$", listed, re.M))
        for page in pages + ["style.css"]:
            if page not in names:
                failures.append("help.chm lacks %s" % page)
    for f in failures:
        print("FAILED:", f)
    if not failures:
        print("guide: %d pages%s" % (len(pages), ", help.chm complete" if chm else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
