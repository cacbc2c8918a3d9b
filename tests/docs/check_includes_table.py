#!/usr/bin/env python3
"""Checks docs/ARCHITECTURE.md's table "| part | includes from |" against the
sources: for each part (tests/docs/parts.txt says which folder holds it and
which include folder names it), the parts its files name in their
'#include "x/..."' lines must be the parts its row names. Fails naming each
row that differs, with what is missing from it and what it has too many.

Usage: check_includes_table.py <source root>
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)
TABLE_HEADER = "| part | includes from |"
NOTHING = "—"  # the cell of a part that includes from no other


class Part:
    def __init__(self, name, folder, include_folder):
        self.name = name
        self.folder = folder
        self.include_folder = include_folder


def read_parts(path):
    parts = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        columns = [column.strip() for column in line.split("|")]
        if len(columns) != 3 or not all(columns):
            sys.exit(f"{path}:{number}: expected 'part | folder | include folder', got {line!r}")
        parts.append(Part(*columns))
    return parts


def owner_of(source, parts):
    """The part of the longest folder that holds source, or None."""
    best = None
    for part in parts:
        folder = Path(part.folder)
        if folder in source.parents and (best is None or len(folder.parts) > len(Path(best.folder).parts)):
            best = part
    return best


def included_parts(root, parts):
    """Per part name, the set of other parts its sources include; and the
    errors of includes that name no part."""
    by_include_folder = {part.include_folder: part for part in parts}
    found = {part.name: set() for part in parts}
    errors = []
    for part in parts:
        folder = root / part.folder
        if not folder.is_dir():
            errors.append(f"parts.txt: the folder {part.folder} of part '{part.name}' does not exist")
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            relative = source.relative_to(root)
            if owner_of(relative, parts) is not part:
                continue
            for include_folder in INCLUDE.findall(source.read_text(encoding="utf-8")):
                included = by_include_folder.get(include_folder)
                if included is None:
                    errors.append(f"{relative}: includes from '{include_folder}/', which parts.txt names no part")
                elif included is not part:
                    found[part.name].add(included.name)
    return found, errors


def group_of(name):
    """'desktop: ui' -> ('desktop', ': '), 'server/rdm' -> ('server', '/'), else None."""
    for separator in (": ", "/"):
        if separator in name:
            return name.split(separator, 1)[0], separator
    return None


def split_top_level(text):
    """Splits at the commas that are not inside parentheses."""
    items, depth, current = [], 0, ""
    for character in text:
        if character == "(":
            depth += 1
        elif character == ")":
            depth -= 1
        if character == "," and depth == 0:
            items.append(current.strip())
            current = ""
        else:
            current += character
    if current.strip():
        items.append(current.strip())
    return items


def resolve(item, context, names):
    """The part names one item of a cell stands for, read in the row of
    context (a part name); raises ValueError for a name that is no part."""
    match = re.fullmatch(r"([^()]+?)\s*\((.*)\)", item)
    if match:
        head, inside = match.group(1).strip(), match.group(2)
        members = [head + separator + member for member in split_top_level(inside) for separator in (": ", "/")]
        members = [member for member in members if member in names]
        if members:
            return members
        return resolve(head, context, names)  # a comment in parentheses: "log (the audit trail)"
    if item in names:
        return [item]
    group = group_of(context)
    if group and group[0] + group[1] + item in names:
        return [group[0] + group[1] + item]
    raise ValueError(item)


def read_table(architecture, names):
    """Per row: its text, the part names it is for and the part names it
    includes from; and the errors of names that are no part."""
    lines = architecture.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index(TABLE_HEADER)
    except ValueError:
        sys.exit(f"{architecture}: no table beginning with {TABLE_HEADER!r}")
    rows, errors = [], []
    for line in lines[start + 2 :]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 2:
            errors.append(f"row {line!r}: expected two cells")
            continue
        row, cell = cells
        try:
            first, *others = split_top_level(row)
            targets = resolve(first, first, names)
            targets += [name for other in others for name in resolve(other, first, names)]
            items = [] if cell == NOTHING else split_top_level(cell)
            includes = {name for item in items for name in resolve(item, first, names)}
        except ValueError as unknown:
            errors.append(f"row '{row}': '{unknown}' is no part of tests/docs/parts.txt")
            continue
        rows.append((row, targets, includes))
    return rows, errors


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    parts = read_parts(Path(__file__).with_name("parts.txt"))
    names = {part.name for part in parts}
    found, errors = included_parts(root, parts)
    rows, table_errors = read_table(root / "docs" / "ARCHITECTURE.md", names)
    errors += table_errors
    covered = set()
    for row, targets, includes in rows:
        for target in targets:
            if target in covered:
                errors.append(f"row '{row}': part '{target}' has a row already")
            covered.add(target)
            missing, extra = found[target] - includes, includes - found[target]
            if missing or extra:
                text = f"row '{row}': part '{target}'"
                if missing:
                    text += f" includes from {', '.join(sorted(missing))}, which the row does not name"
                if extra:
                    text += (";" if missing else "") + f" does not include from {', '.join(sorted(extra))}"
                errors.append(text)
    errors += [f"part '{name}' has no row in the table" for name in sorted(names - covered)]
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        sys.exit(1)
    print(f"the includes table matches the sources of its {len(covered)} parts")


if __name__ == "__main__":
    main()
