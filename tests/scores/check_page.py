#!/usr/bin/env python3
"""Checks the DOM of the standings page as Chromium rendered it, and the
JSON document of the same league, against the league's expected top-ten.

    check_page.py EXPECTED.json DOM.html STANDINGS.json
"""

import json
import sys
from html.parser import HTMLParser

# Every element the page itself makes. A name that became markup would add
# one of another kind, a second h1, or an attribute such as onerror.
OWN_TAGS = {"html", "head", "meta", "title", "style", "body", "main", "h1",
            "h2", "p", "div", "table", "thead", "tbody", "tr", "th", "td",
            "svg", "rect", "text", "span"}
OWN_ATTRIBUTES = {"lang", "charset", "name", "content", "http-equiv", "class",
                  "id", "viewbox", "role", "aria-label", "x", "y", "width",
                  "height", "rx", "fill", "font-size", "text-anchor"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults = []
        self.counts = {}
        self.stack = []        # (tag, id, class) of open elements
        self.rows = []         # cells of each row of table#top-ten's body
        self.high = {}         # class -> text inside p#all-time-high
        self.high_text = ""
        self.text_target = None

    def within(self, tag=None, ident=None):
        return any((tag is None or t == tag) and (ident is None or i == ident)
                   for t, i, _ in self.stack)

    def handle_starttag(self, tag, attrs):
        self.counts[tag] = self.counts.get(tag, 0) + 1
        if tag not in OWN_TAGS:
            self.faults.append("element <%s> that the page does not make" % tag)
        attributes = dict(attrs)
        for name in attributes:
            if name not in OWN_ATTRIBUTES:
                self.faults.append("attribute %s on <%s>" % (name, tag))
        if tag in ("meta",):
            return  # void element
        self.stack.append((tag, attributes.get("id"), attributes.get("class")))
        if tag == "tr" and self.within("tbody") and self.within(ident="top-ten"):
            self.rows.append({})
        if tag == "td" and self.rows and self.within(ident="top-ten"):
            self.text_target = ("row", attributes.get("class"))
        if tag == "span" and self.within(ident="all-time-high"):
            self.text_target = ("high", attributes.get("class"))

    def handle_endtag(self, tag):
        while self.stack:
            open_tag = self.stack.pop()[0]
            if open_tag == tag:
                break
        if tag in ("td", "span"):
            self.text_target = None

    def handle_data(self, data):
        if self.within(ident="all-time-high"):
            self.high_text += data
        if self.text_target is None:
            return
        kind, cls = self.text_target
        if kind == "row":
            self.rows[-1][cls] = self.rows[-1].get(cls, "") + data
        else:
            self.high[cls] = self.high.get(cls, "") + data


def main():
    expected = json.load(open(sys.argv[1], encoding="utf-8"))
    page = Page()
    page.feed(open(sys.argv[2], encoding="utf-8").read())
    faults = list(page.faults)
    for tag, count in (("h1", 1), ("table", 2), ("svg", 1), ("title", 1)):
        if page.counts.get(tag, 0) != count:
            faults.append("%d <%s> elements, not %d" % (page.counts.get(tag, 0), tag, count))

    want = [{"rank": str(e["rank"]), "player": e["player"], "bbs": e["bbs"],
             "score": str(e["score"])} for e in expected["top_ten"]]
    if len(want) != 10:
        faults.append("the test league ranks %d places, not 10" % len(want))
    if page.rows != want:
        faults.append("top-ten rows differ:\n  shown    %r\n  expected %r" % (page.rows, want))

    high = expected["all_time_high"]
    shown_high = {k: page.high.get(k) for k in ("player", "bbs", "score")}
    if shown_high != {"player": high["player"], "bbs": high["bbs"], "score": str(high["score"])}:
        faults.append("all-time high shown as %r (%r)" % (shown_high, page.high_text))

    standings = json.load(open(sys.argv[3], encoding="utf-8"))
    if standings["top_ten"] != expected["top_ten"]:
        faults.append("--json top_ten differs: %r" % standings["top_ten"])
    if standings["all_time_high"] != expected["all_time_high"]:
        faults.append("--json all_time_high differs: %r" % standings["all_time_high"])

    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print("page checked: %d rows, all-time high %s" % (len(page.rows), shown_high["score"]))


if __name__ == "__main__":
    main()
