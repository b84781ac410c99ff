#!/usr/bin/python3
"""Reads the program's lists as a screen reader does, over AT-SPI, and checks what they say.

    read_accessible_lists.py EXPECTED_JSON

EXPECTED_JSON: {"lists": [[ACCESSIBLE_NAME, [ROW_TEXT, ...]], ...], "tables": {ACCESSIBLE_NAME: [[CELL, ...]]}}.
A list of that name must hold exactly these rows, in order; each named table must hold these rows
(among others: the process list changes as it runs). Prints PASS:/FAIL: lines, one per check,
and what it found to stdout; exits 1 when a check failed, 2 when the program never appeared.
"""
import json
import sys
import time

import pyatspi


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.childCount):
        yield from walk(node.getChildAtIndex(index), depth + 1)


def rows_of_list(node):
    return [node.getChildAtIndex(index).name for index in range(node.childCount)
            if node.getChildAtIndex(index).getRole() == pyatspi.ROLE_LIST_ITEM]


def rows_of_table(node):
    table = node.queryTable()
    return [[table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
            for row in range(table.nRows)]


def main():
    expected = json.loads(sys.argv[1])
    application = find_application("tarvonel", 30)
    if application is None:
        print("FAIL: the program never appeared on the accessibility bus")
        return 2
    print("PASS: the program is on the accessibility bus")
    lists = []
    tables = {}
    for node in walk(application):
        role = node.getRole()
        if role == pyatspi.ROLE_LIST:
            lists.append([node.name, rows_of_list(node)])
        elif role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE):
            tables.setdefault(node.name, rows_of_table(node))
    print("      lists: " + json.dumps(lists, ensure_ascii=False))
    print("      tables: " + json.dumps({name: rows[:3] for name, rows in tables.items()}, ensure_ascii=False))
    failed = 0
    for name, rows in expected.get("lists", []):
        if [name, rows] in lists:
            print(f"PASS: the list \"{name}\" reads {rows}")
        else:
            print(f"FAIL: no list named \"{name}\" reads {rows}")
            failed += 1
    for name, rows in expected.get("tables", {}).items():
        table = tables.get(name)
        if table is None:
            print(f"FAIL: no table is named \"{name}\"")
            failed += 1
            continue
        for row in rows:
            if row in table:
                print(f"PASS: a row of \"{name}\" reads {row}")
            else:
                print(f"FAIL: no row of \"{name}\" reads {row}")
                failed += 1
    unnamed = [role for role, named in
               ((node.getRoleName(), node.name) for node in walk(application)
                if node.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE))
               if not named]
    if unnamed:
        print(f"FAIL: lists without a name: {unnamed}")
        failed += 1
    else:
        print("PASS: every list and table has a name")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
