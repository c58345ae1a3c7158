#!/usr/bin/env python3
"""Checks the DOM of the standings page as Chromium rendered it, and the
JSON document of the same league, against the league's expected top-ten:
the rows, the all-time high, the date it was made, and the member that
left the league, marked as such; with the co-ordinator's history also each
place's move, the BBSes by best score, the champions before and the
season's chart.

    check_page.py EXPECTED.json DOM.html STANDINGS.json
    check_page.py --frame PIXELS PAGE.html > MEASURE.html
    check_page.py --width PIXELS DOM.html

--frame writes a page that shows PAGE.html in a frame PIXELS wide, as a
phone would (a headless browser's window is at least 500 px wide), and
measures it there with a script of its own (the standings page's policy
forbids scripts in the page itself). --width reads what that script left
on <body> of MEASURE.html as the browser rendered it: neither the page
nor any part of it may scroll sideways.
"""

import html

import json
import re
import sys
from html.parser import HTMLParser

# Every element the page itself makes. A name that became markup would add
# one of another kind, a second h1, or an attribute such as onerror.
OWN_TAGS = {"html", "head", "meta", "title", "style", "body", "main", "h1",
            "h2", "p", "div", "table", "thead", "tbody", "tr", "th", "td",
            "svg", "rect", "text", "span", "polyline", "circle"}
OWN_ATTRIBUTES = {"lang", "charset", "name", "content", "http-equiv", "class",
                  "id", "viewbox", "role", "aria-label", "x", "y", "width",
                  "height", "rx", "fill", "font-size", "text-anchor",
                  "points", "stroke", "stroke-width", "cx", "cy", "r"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults = []
        self.counts = {}
        self.stack = []        # (tag, id, class) of open elements
        self.rows = []         # cells of each row of table#top-ten's body
        self.connected = []    # cells of each row of table#connected's body
        self.bbses = []        # ... of table#bbs-standings
        self.champions = []    # ... of table#champions
        self.legend = []       # the texts of the season chart's legend
        self.polylines = 0
        self.updated = ""      # the text of p#updated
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
        if tag == "tr" and self.within("tbody") and self.within(ident="connected"):
            self.connected.append({})
        for ident, rows in (("bbs-standings", self.bbses), ("champions", self.champions)):
            if tag == "tr" and self.within("tbody") and self.within(ident=ident):
                rows.append({})
            if tag == "td" and rows and self.within(ident=ident):
                self.text_target = (ident, attributes.get("class"))
        if tag == "polyline" and self.within(ident="season-chart"):
            self.polylines += 1
        if tag == "span" and "legend" in [c for _, _, c in self.stack]:
            self.legend.append("")
            self.text_target = ("legend", None)
        if tag == "td" and self.rows and self.within(ident="top-ten"):
            self.text_target = ("row", (attributes.get("class") or "").split()[0])
        if tag == "td" and self.connected and self.within(ident="connected"):
            self.text_target = ("connected", (attributes.get("class") or "").split()[0])
        if tag == "span" and self.within(ident="all-time-high"):
            self.text_target = ("high", attributes.get("class"))

    def handle_endtag(self, tag):
        while self.stack:
            open_tag = self.stack.pop()[0]
            if open_tag == tag:
                break
        if tag == "td" or (tag == "span" and self.text_target and
                           self.text_target[0] in ("high", "legend")):
            self.text_target = None

    def handle_data(self, data):
        if self.within(ident="all-time-high"):
            self.high_text += data
        if self.within(ident="updated"):
            self.updated += data
        if self.text_target is None:
            return
        kind, cls = self.text_target
        if kind == "row":
            self.rows[-1][cls] = self.rows[-1].get(cls, "") + data
        elif kind == "connected":
            self.connected[-1][cls] = self.connected[-1].get(cls, "") + data
        elif kind == "legend":
            self.legend[-1] += data
        elif kind in ("bbs-standings", "champions"):
            rows = self.bbses if kind == "bbs-standings" else self.champions
            rows[-1][cls] = rows[-1].get(cls, "") + data
        else:
            self.high[cls] = self.high.get(cls, "") + data


LEFT_MARK = " (left the league)"
ISO = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")


MEASURE = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="phone" width="%d" height="844" style="border:0" srcdoc="%s"></iframe>
<script>
document.getElementById("phone").onload = function () {
  const page = this.contentDocument;
  let inner = 0;
  for (const e of page.querySelectorAll("*")) {
    const x = page.defaultView.getComputedStyle(e).overflowX;
    if (x === "auto" || x === "scroll") inner = Math.max(inner, e.scrollWidth - e.clientWidth);
  }
  document.body.setAttribute("data-widths",
      page.documentElement.scrollWidth + " " + inner + " " + page.documentElement.clientWidth);
};
</script></body></html>
"""


def frame(limit, page):
    sys.stdout.write(MEASURE % (limit, html.escape(page, quote=True)))


def check_width(limit, dom):
    """The widths the measuring script put on <body>."""
    found = re.search(r'data-widths="(\d+) (\d+) (\d+)"', dom)
    if not found:
        print("FAULT: the measuring script left no widths")
        sys.exit(1)
    page, inner, viewport = (int(found.group(n)) for n in (1, 2, 3))
    faults = []
    if viewport != limit:
        faults.append("the frame's viewport is %d px, not %d" % (viewport, limit))
    if page > limit:
        faults.append("the page is %d px wide at %d px" % (page, limit))
    if inner > 0:
        faults.append("a part of the page scrolls sideways by %d px" % inner)
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print("page fits %d px: scroll width %d, nothing scrolls sideways" % (limit, page))


def main():
    if sys.argv[1] == "--frame":
        frame(int(sys.argv[2]), open(sys.argv[3], encoding="utf-8").read())
        return
    if sys.argv[1] == "--width":
        check_width(int(sys.argv[2]), open(sys.argv[3], encoding="utf-8").read())
        return
    expected = json.load(open(sys.argv[1], encoding="utf-8"))
    page = Page()
    page.feed(open(sys.argv[2], encoding="utf-8").read())
    faults = list(page.faults)
    history = expected.get("history")
    tables, svgs = (4, 2) if history else (2, 1)
    for tag, count in (("h1", 1), ("table", tables), ("svg", svgs), ("title", 1)):
        if page.counts.get(tag, 0) != count:
            faults.append("%d <%s> elements, not %d" % (page.counts.get(tag, 0), tag, count))

    want = [{"rank": str(e["rank"]), "player": e["player"],
             "bbs": e["bbs"] + (LEFT_MARK if e["left_league"] else ""),
             "score": str(e["score"])} for e in expected["top_ten"]]
    if history:
        for row, move in zip(want, history["moves"]):
            row["move"] = {"same": "-", "new": "new"}.get(
                move["kind"], "%s %d" % (move["kind"], move["places"]))
    if len(want) != 10:
        faults.append("the test league ranks %d places, not 10" % len(want))
    if not any(e["left_league"] for e in expected["top_ten"]):
        faults.append("the test league has no score of a member that left")
    if page.rows != want:
        faults.append("top-ten rows differ:\n  shown    %r\n  expected %r" % (page.rows, want))

    high = expected["all_time_high"]
    shown_high = {k: page.high.get(k) for k in ("player", "bbs", "score")}
    if shown_high != {"player": high["player"], "bbs": high["bbs"], "score": str(high["score"])}:
        faults.append("all-time high shown as %r (%r)" % (shown_high, page.high_text))

    if not re.match(r"^Updated \d{4}-\d\d-\d\d \d\d:\d\d$", page.updated):
        faults.append("the page is dated %r" % page.updated)
    gone = [row for row in page.connected if row.get("bbs") == expected["left"]]
    if len(gone) != 1 or gone[0].get("address") != "left the league":
        faults.append("%s is not shown as having left: %r" % (expected["left"], gone))
    others = [row for row in page.connected if row.get("bbs") != expected["left"]]
    if not others or any(row.get("address") == "left the league" for row in others):
        faults.append("members marked as having left: %r" % others)

    if history:
        shown = [{"bbs": r.get("bbs"), "best": int(r.get("score", "0"))} for r in page.bbses]
        if shown != history["bbs_standings"]:
            faults.append("BBSes by best score differ:\n  shown    %r\n  expected %r" %
                          (shown, history["bbs_standings"]))
        # Each BBS lists its players of the top-ten, by rank.
        for r in page.bbses:
            for e in expected["top_ten"]:
                if e["bbs"].upper() == (r.get("bbs") or "").upper() and \
                        "%d. %s" % (e["rank"], e["player"]) not in r.get("places", ""):
                    faults.append("%r lacks its top-ten place %d" % (r.get("bbs"), e["rank"]))
        shown = [{"season": int(r["season"]), "player": r.get("player", ""),
                  "bbs": r.get("bbs", ""), "score": int(r.get("score") or 0)}
                 for r in page.champions]
        want_champions = [dict(c, player=c["player"] or "nobody scored") for c in history["champions"]]
        if shown != want_champions:
            faults.append("champions differ:\n  shown    %r\n  expected %r" % (shown, want_champions))
        if len(page.legend) != 3 or any(player not in text for player, text in
                                        zip(history["chart"], page.legend)):
            faults.append("the season chart's legend is %r, not %r" % (page.legend, history["chart"]))
        if page.polylines != 3:
            faults.append("the season chart draws %d lines, not 3" % page.polylines)

    standings = json.load(open(sys.argv[3], encoding="utf-8"))
    if not ISO.match(standings.get("updated") or ""):
        faults.append("--json updated is %r" % standings.get("updated"))
    for game in standings["connected"]:
        if game["left_league"] != (game["bbs_name"] == expected["left"]):
            faults.append("--json left_league wrong for %r" % game["bbs_name"])
        if not ISO.match(game["last_contact"] or ""):
            faults.append("--json last_contact is %r" % game["last_contact"])
    if history:
        moves = [e.pop("move", None) for e in standings["top_ten"]]
        if moves != history["moves"]:
            faults.append("--json moves differ: %r" % moves)
        got = [{"bbs": b["bbs"], "best": b["best"]} for b in standings["history"]["bbs_standings"]]
        if got != history["bbs_standings"]:
            faults.append("--json bbs_standings differ: %r" % got)
        got = [{k: c[k] for k in ("season", "player", "bbs", "score")}
               for c in standings["history"]["past_champions"]]
        if got != history["champions"]:
            faults.append("--json past_champions differ: %r" % got)
    if standings["top_ten"] != expected["top_ten"]:
        faults.append("--json top_ten differs: %r" % standings["top_ten"])
    if standings["all_time_high"] != expected["all_time_high"]:
        faults.append("--json all_time_high differs: %r" % standings["all_time_high"])

    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print("page checked: %d rows, all-time high %s, %s, %s left%s" % (
        len(page.rows), shown_high["score"], page.updated, expected["left"],
        ", moves, %d BBSes by best score, %d champions, the season's chart" %
        (len(page.bbses), len(page.champions)) if history else ""))


if __name__ == "__main__":
    main()
