#!/usr/bin/env python3
"""Checks the four text catalogues in content/text/.

The game joins subtitle.xml, items.xml, labels.xml and books.xml, in that
order, inside one <main> element after its own XML declaration and parses the
result once at start-up.  This script builds the same combined document and
checks what the game relies on:

  * every file is UTF-8 without a BOM or an XML declaration of its own, and
    the combined document parses;
  * roots and groups: subtitle (dia, movie), items, labels, books;
  * every entry is named by a lower-case key (letters, digits, underscores)
    and has exactly the children cn and en, each holding one CDATA section;
  * item attributes: flags are "true", use_case comes with a scene, type is a
    known combination class;
  * texts use only the rich-text markup the text fields understand, and the
    {a}/{b}/{number} placeholders stand where the callers fill them in;
  * cutscene texts have one line per subtitle cue, the walkthrough has its
    numbered steps, the diary has its eight pages with the pad code last.

Usage: check_catalogues.py [catalogue directory]
Prints "catalogues: ok" and exits 0, or prints the faults and exits 1.
"""

import os
import re
import sys
import xml.parsers.expat

FILES = ("subtitle", "items", "labels", "books")  # concatenation order
HEAD = "<?xml version='1.0' encoding='utf-8'?><main>"
TAIL = "</main>"

KEY_RE = re.compile(r"^[a-z0-9_]+$")

REQUIRED_KEYS = {
    "dia": [
        "dog", "dog_block", "dog_sleep", "plane", "confirm_exit", "too_dark",
        "confused", "select_combine", "select_burn", "item_combine_notmatch",
        "item_cannt_use", "item_cannt_burn", "item_exist", "confirm_mix",
        "confirm_abandon", "confirm_burn", "door_lock", "unlock_door",
        "key_out", "fall_from", "no_item", "cannot_open", "confirm_restart",
        "deadman", "keyholes", "keyholes_light", "slot_empty_light",
        "slot_empty", "slot_fill", "use_key", "oldguy1", "wire_need",
        "wire_eq", "break_green_door", "item_used", "no_score", "game_passed",
    ],
    "movie": [
        "water_need", "folder_need", "tele", "tele_key", "wakeup", "ending",
        "feature",
    ],
    "items": [
        "hook", "plane", "meat", "wine", "plate", "diary", "cup", "cup_water",
        "meat_plate", "meat_plate_wine", "silverkey", "key0", "key1", "key2",
        "key3", "key4", "key5", "key6", "lighter1", "helppaper", "wire",
        "stoneman", "folder", "combine",
    ],
    "labels": [
        "new_game", "continue_game", "score", "exit_game", "back", "use",
        "read", "burn", "combine", "abandon", "confirm", "cancle", "flip",
        "open", "your_score", "your_name", "submit", "submit_success",
        "submit_fail",
    ],
}

# Placeholders the callers replace; (group, key) -> placeholders needed in
# both languages.
PLACEHOLDERS = {
    ("dia", "confirm_mix"): {"{a}", "{b}"},
    ("dia", "confirm_abandon"): {"{a}"},
    ("dia", "confirm_burn"): {"{a}"},
    ("dia", "game_passed"): {"{number}"},
    ("items", "combine"): {"{a}", "{b}"},
}
KNOWN_PLACEHOLDERS = {"{a}", "{b}", "{number}"}

# Lines per cutscene text: one per subtitle cue of the cutscene's clip.
MOVIE_LINES = {
    "water_need": 1, "folder_need": 1, "tele": 1, "tele_key": 1,
    "wakeup": 3, "ending": 5,
}
FEATURE_STEPS = 4

# Item attributes: flags count only as "true"; scene and type carry values.
ITEM_FLAGS = {"use", "combine", "read", "open", "abandon", "use_case",
              "burn", "flip"}
ITEM_TYPES = {"food", "food2"}

DIARY_PAGES = 8
DIARY_EMPTY = (5, 6)           # zero-based: the sixth and seventh pages
PAD_CODE = "42051397"
DIARY_DATE = {"en": "May {day}", "cn": "5月{day}日"}

# Rich text understood by the game's text fields.
TAG_RE = re.compile(r"<\s*(/?)\s*([A-Za-z]+)((?:\s+[^<>]*?)?)\s*(/?)\s*>")
ATTR_RE = re.compile(r"\s*([A-Za-z_]+)\s*=\s*(\"[^\"]*\"|'[^']*')")
ALLOWED_ATTRS = {"br": set(), "b": set(), "i": set(), "u": set(),
                 "font": {"color", "size"}, "p": {"align"}}
ENTITY_RE = re.compile(r"&(amp|lt|gt|quot|apos);")


class Node:
    """A parsed element, with its children in document order.

    Children are Node objects or ("text", str) / ("cdata", str) /
    ("other", str) tuples, so that CDATA stays distinguishable from plain
    character data."""

    def __init__(self, name, attrs, line):
        self.name = name
        self.attrs = attrs
        self.line = line
        self.children = []

    def elements(self):
        return [c for c in self.children if isinstance(c, Node)]

    def loose(self):
        """Non-element children other than whitespace."""
        return [c for c in self.children
                if not isinstance(c, Node)
                and not (c[0] == "text" and c[1].strip() == "")]


def parse(text):
    """Parse a document into a Node tree; raises ExpatError."""
    parser = xml.parsers.expat.ParserCreate("UTF-8")
    root = Node("#document", {}, 0)
    stack = [root]
    state = {"cdata": False}

    def add_chars(kind, data):
        kids = stack[-1].children
        if kids and not isinstance(kids[-1], Node) and kids[-1][0] == kind:
            kids[-1] = (kind, kids[-1][1] + data)
        else:
            kids.append((kind, data))

    def start(name, attrs):
        node = Node(name, attrs, parser.CurrentLineNumber)
        stack[-1].children.append(node)
        stack.append(node)

    def end(_name):
        stack.pop()

    def chars(data):
        add_chars("cdata" if state["cdata"] else "text", data)

    def cdata_start():
        state["cdata"] = True
        # An empty CDATA section still counts as one.
        stack[-1].children.append(("cdata", ""))

    def cdata_end():
        state["cdata"] = False

    def other(*args):
        stack[-1].children.append(("other", repr(args[0])))

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = chars
    parser.StartCdataSectionHandler = cdata_start
    parser.EndCdataSectionHandler = cdata_end
    parser.CommentHandler = other
    parser.ProcessingInstructionHandler = other
    parser.Parse(text.encode("utf-8"), True)
    return root


class Checker:
    def __init__(self):
        self.faults = []

    def fault(self, where, what):
        self.faults.append(f"{where}: {what}")

    # ---- files -------------------------------------------------------------

    def read_files(self, folder):
        texts = {}
        for name in FILES:
            path = os.path.join(folder, name + ".xml")
            try:
                with open(path, "rb") as f:
                    raw = f.read()
            except OSError as e:
                self.fault(name + ".xml", f"cannot read ({e.strerror})")
                continue
            if raw.startswith(b"\xef\xbb\xbf"):
                self.fault(name + ".xml", "starts with a byte order mark")
                raw = raw[3:]
            try:
                text = raw.decode("utf-8")
            except UnicodeDecodeError as e:
                self.fault(name + ".xml", f"not UTF-8 ({e})")
                continue
            if text.lstrip().startswith("<?xml"):
                self.fault(name + ".xml",
                           "has an XML declaration; the game adds its own")
            if "\r" in text:
                self.fault(name + ".xml", "has carriage returns")
            try:
                doc = parse(text)
                roots = doc.elements()
                if len(roots) != 1 or roots[0].name != name:
                    self.fault(name + ".xml", f"root must be <{name}>")
            except xml.parsers.expat.ExpatError as e:
                self.fault(name + ".xml", f"does not parse: {e}")
            texts[name] = text
        return texts

    def combined(self, texts):
        if len(texts) != len(FILES):
            return None
        whole = HEAD + "".join(texts[n] for n in FILES) + TAIL
        try:
            doc = parse(whole)
        except xml.parsers.expat.ExpatError as e:
            self.fault("combined document", f"does not parse: {e}")
            return None
        main = doc.elements()[0]
        names = [c.name for c in main.elements()]
        if names != list(FILES):
            self.fault("combined document",
                       f"<main> holds {names}, expected {list(FILES)}")
            return None
        self.no_loose(main, "<main>")
        return {c.name: c for c in main.elements()}

    def no_loose(self, node, where):
        for kind, data in node.loose():
            self.fault(where, f"stray {kind} content {data[:40]!r}")

    # ---- entries -----------------------------------------------------------

    def cdata_of(self, node, where):
        """The text of an element that must hold exactly one CDATA section."""
        if node.elements():
            self.fault(where, "holds elements; expected one CDATA section")
            return None
        parts = node.loose()
        if len(parts) != 1 or parts[0][0] != "cdata":
            self.fault(where, "text must be exactly one CDATA section")
            return None
        return parts[0][1]

    def entries(self, group_node, group):
        """Check the entries of a group; returns {key: {lang: text}}."""
        self.no_loose(group_node, f"<{group}>")
        found = {}
        for entry in group_node.elements():
            key = entry.name
            where = f"{group}/{key} (line {entry.line})"
            if not KEY_RE.match(key):
                self.fault(where, "key must be lower case, digits, underscores")
            if key in found:
                self.fault(where, "duplicate key")
            self.no_loose(entry, where)
            kids = [c.name for c in entry.elements()]
            if sorted(kids) != ["cn", "en"]:
                self.fault(where, f"children are {kids}, expected cn and en")
            texts = {}
            for lang_node in entry.elements():
                if lang_node.name in ("cn", "en") and lang_node.name not in texts:
                    text = self.cdata_of(lang_node,
                                         f"{where}/{lang_node.name}")
                    if text is not None:
                        texts[lang_node.name] = text
                        self.text_ok(text, f"{where}/{lang_node.name}")
            found[key] = texts
        for key in REQUIRED_KEYS[group]:
            if key not in found:
                self.fault(group, f"missing entry {key}")
        return found

    def text_ok(self, text, where):
        if text != text.strip():
            self.fault(where, "text begins or ends with white space")
        if "\t" in text:
            self.fault(where, "text holds a tab")
        self.markup_ok(text, where)
        for ph in re.findall(r"\{[^{}]*\}", text):
            if ph not in KNOWN_PLACEHOLDERS:
                self.fault(where, f"unknown placeholder {ph}")

    def markup_ok(self, text, where):
        open_tags = []
        pos = 0
        for m in TAG_RE.finditer(text):
            self.plain_ok(text[pos:m.start()], where)
            pos = m.end()
            closing, name, attrs, selfclose = m.groups()
            name = name.lower()
            if name not in ALLOWED_ATTRS:
                self.fault(where, f"unsupported tag <{name}>")
                continue
            if closing:
                if attrs.strip() or selfclose:
                    self.fault(where, f"malformed closing tag </{name}>")
                if name == "br":
                    self.fault(where, "</br> is not a tag")
                elif not open_tags or open_tags[-1] != name:
                    self.fault(where, f"</{name}> does not close the open tag")
                else:
                    open_tags.pop()
                continue
            rest = attrs
            for am in ATTR_RE.finditer(attrs):
                aname, value = am.group(1).lower(), am.group(2)[1:-1]
                if aname not in ALLOWED_ATTRS[name]:
                    self.fault(where, f"<{name}> has unsupported attribute {aname}")
                elif aname == "color" and not re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
                    self.fault(where, f"font color {value!r} is not #RRGGBB")
                elif aname == "size" and not re.fullmatch(r"\d+", value):
                    self.fault(where, f"font size {value!r} is not a number")
                elif aname == "align" and value not in ("left", "center", "right"):
                    self.fault(where, f"paragraph align {value!r}")
                rest = rest.replace(am.group(0), "", 1)
            if rest.strip():
                self.fault(where, f"<{name}> has malformed attributes {rest.strip()!r}")
            if name != "br" and not selfclose:
                open_tags.append(name)
        self.plain_ok(text[pos:], where)
        for name in reversed(open_tags):
            self.fault(where, f"<{name}> is never closed")

    def plain_ok(self, chunk, where):
        if "<" in chunk or ">" in chunk:
            self.fault(where, "bare < or > outside a tag (write &lt; or &gt;)")
        for m in re.finditer(r"&", chunk):
            if not ENTITY_RE.match(chunk, m.start()):
                self.fault(where, "bare & or unknown entity (write &amp;)")

    # ---- groups ------------------------------------------------------------

    def placeholders(self, group, found):
        for (g, key), needed in PLACEHOLDERS.items():
            if g != group or key not in found:
                continue
            for lang, text in found[key].items():
                for ph in sorted(needed):
                    if ph not in text:
                        self.fault(f"{group}/{key}/{lang}", f"lacks placeholder {ph}")

    def items(self, node):
        for entry in node.elements():
            where = f"items/{entry.name}"
            attrs = entry.attrs
            for name, value in attrs.items():
                if name in ITEM_FLAGS:
                    if value != "true":
                        self.fault(where, f'{name}="{value}" (only "true" counts)')
                elif name == "scene":
                    if not value:
                        self.fault(where, "empty scene")
                elif name == "type":
                    if value not in ITEM_TYPES:
                        self.fault(where, f"unknown type {value!r}")
                else:
                    self.fault(where, f"unknown attribute {name}")
            if ("use_case" in attrs) != ("scene" in attrs):
                self.fault(where, "use_case and scene go together")

    def movie(self, found):
        for key, want in MOVIE_LINES.items():
            for lang, text in found.get(key, {}).items():
                lines = text.split("\n")
                if len(lines) != want:
                    self.fault(f"movie/{key}/{lang}",
                               f"{len(lines)} lines, the cutscene has {want} cues")
                if any(not line.strip() for line in lines):
                    self.fault(f"movie/{key}/{lang}", "has an empty line")
        for lang, text in found.get("feature", {}).items():
            where = f"movie/feature/{lang}"
            steps = [re.sub(r"<[^>]*>", "", line).strip()
                     for line in re.split(r"\n|<br\s*/?>", text) if line.strip()]
            for n, step in enumerate(steps, 1):
                if not re.match(rf"{n}\.\s*\S", step):
                    self.fault(where, f"line {n} is not step {n}: {step[:30]!r}")
            if len(steps) != FEATURE_STEPS:
                self.fault(where, f"{len(steps)} steps, expected {FEATURE_STEPS}")

    def books(self, node):
        self.no_loose(node, "<books>")
        diary = None
        for book in node.elements():
            where = f"books/{book.name}"
            if not KEY_RE.match(book.name):
                self.fault(where, "key must be lower case, digits, underscores")
            self.no_loose(book, where)
            kids = [c.name for c in book.elements()]
            if sorted(kids) != ["cn", "en"]:
                self.fault(where, f"children are {kids}, expected cn and en")
            pages = {}
            for lang in book.elements():
                if lang.name not in ("cn", "en"):
                    continue
                self.no_loose(lang, f"{where}/{lang.name}")
                pages[lang.name] = []
                for i, page in enumerate(lang.elements(), 1):
                    pw = f"{where}/{lang.name}/page {i}"
                    if page.name == "img":
                        continue
                    if page.name != "text":
                        self.fault(pw, f"<{page.name}> is neither text nor img")
                        continue
                    if not page.loose() and not page.elements():
                        pages[lang.name].append("")      # an empty page
                        continue
                    text = self.cdata_of(page, pw)
                    if text is not None:
                        self.text_ok(text, pw)
                        pages[lang.name].append(text)
            if book.name == "diary":
                diary = pages
        if diary is None:
            self.fault("books", "missing book diary")
            return
        for lang, pages in diary.items():
            where = f"books/diary/{lang}"
            if len(pages) != DIARY_PAGES:
                self.fault(where, f"{len(pages)} text pages, expected {DIARY_PAGES}")
                continue
            for i, text in enumerate(pages):
                pw = f"{where}/page {i + 1}"
                if i in DIARY_EMPTY:
                    if text:
                        self.fault(pw, "should be empty")
                elif i == DIARY_PAGES - 1:
                    if text != PAD_CODE:
                        self.fault(pw, f"should hold only {PAD_CODE}")
                else:
                    date = DIARY_DATE[lang].format(day=20 + i)
                    if text.split("\n")[0].strip() != date:
                        self.fault(pw, f"should open with the date line {date!r}")
                    if len(text.split("\n")) < 2:
                        self.fault(pw, "has no lines after its date")

    def run(self, folder):
        texts = self.read_files(folder)
        roots = self.combined(texts)
        if roots is None:
            return
        sub = roots["subtitle"]
        self.no_loose(sub, "<subtitle>")
        groups = [c.name for c in sub.elements()]
        if sorted(groups) != ["dia", "movie"]:
            self.fault("subtitle", f"groups are {groups}, expected dia and movie")
        for g in sub.elements():
            if g.name in ("dia", "movie"):
                found = self.entries(g, g.name)
                self.placeholders(g.name, found)
                if g.name == "movie":
                    self.movie(found)
        found = self.entries(roots["items"], "items")
        self.placeholders("items", found)
        self.items(roots["items"])
        self.entries(roots["labels"], "labels")
        self.books(roots["books"])


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "..", "content", "text")
    checker = Checker()
    checker.run(folder)
    if checker.faults:
        for f in checker.faults:
            print(f)
        print(f"catalogues: {len(checker.faults)} fault(s)")
        return 1
    print("catalogues: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
