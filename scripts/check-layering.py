#!/usr/bin/env python3
"""Fails when a library includes a header of a library its CMake list does not name, or when a
CMake list names a library that is not below it; and on the page, when a module other than the
typed door to the back end sends commands through the bridge, or a view calls the back end
instead of going through the store. Usage: check-layering.py [ROOT]"""
import pathlib
import re
import sys

# Which library each file belongs to: the first prefix that matches wins. A library's layer
# says what it may stand on: only libraries of lower layers.
LIBRARIES = [
    # (path prefix, library, layer)
    ("src/shell/shell.h", "fm_shell_interface", 1),
    ("src/shell/gtk/", "fm_shell_gtk", 3),
    ("src/shell/", "fm_shell_core", 2),
    ("src/platform/", "fm_platform", 1),
    ("src/common/", "fm_common", 0),
    ("src/dispatch/", "fm_dispatch", 2),
    ("src/fs_services/", "fm_fs_services", 3),
    ("src/host/", "fm_host", 3),
    ("src/cloud_drive/", "fm_cloud_drive", 4),
    ("src/install/", "fm_install", 4),
    ("src/main/", "zemrath-tovimark", 5),
    ("context/codec/", "fm_brotli_codec", 0),
    ("context/tools/", "fm_embed_assets", 1),
    ("context/", "fm_context", 1),
]
LAYER = {library: layer for _, library, layer in LIBRARIES}
# Where a quoted include is looked for, in order.
INCLUDE_ROOTS = ["src", "."]
SOURCE_SUFFIXES = {".h", ".cpp", ".inc"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\s*\(\s*([\w-]+)([^)]*)\)", re.MULTILINE)


def library_of(relative):
    for prefix, library, _ in LIBRARIES:
        if relative == prefix or (prefix.endswith("/") and relative.startswith(prefix)):
            return library
    return None


def named_links(root):
    """Each library's CMake-named libraries (every branch of the list, whatever the platform)."""
    links = {}
    for cmake in list(root.glob("src/**/CMakeLists.txt")) + list(root.glob("context/**/CMakeLists.txt")):
        text = re.sub(r"#.*", "", cmake.read_text())
        for target, rest in LINK.findall(text):
            if target in LAYER:
                links.setdefault(target, set()).update(t for t in rest.split() if t in LAYER)
    return links


def owner_of_include(root, including, name):
    for base in [including.parent] + [root / r for r in INCLUDE_ROOTS]:
        candidate = (base / name).resolve()
        if candidate.is_file():
            try:
                return library_of(candidate.relative_to(root.resolve()).as_posix())
            except ValueError:
                return None
    return None


def library_problems(root):
    problems = []
    links = named_links(root)
    for library, named in sorted(links.items()):
        for other in sorted(named):
            if LAYER[other] >= LAYER[library]:
                problems.append(f"{library} names {other}, which is not below it")
    for folder in ("src", "context"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            library = library_of(relative)
            if library is None:
                continue
            for name in INCLUDE.findall(path.read_text(errors="replace")):
                owner = owner_of_include(root, path, name)
                if owner is None or owner == library:
                    continue
                if owner not in links.get(library, set()):
                    problems.append(f"{relative} includes {name} of {owner}, which {library}'s CMake list does not name")
    return problems


PAGE = "frontend/assets"
PAGE_SUFFIXES = {".ts", ".tsx"}
# The page's one typed door to the back end, and the bridge whose engine only it may use.
DOOR = "backend"
BRIDGE = "bridge"
BRIDGE_ENGINE = {"invokeCommand", "listenEvent"}
# Views go through the store; every module that calls the back end lives in it.
STORE = "store/"
# The page's texts stand below the store: the language they follow is handed to them.
TEXTS = "i18n/"
IMPORT = re.compile(r"^\s*import\s+(type\s+)?([^;'\"]*?)\s+from\s+'([^']+)'", re.MULTILINE)


def imported_names(clause):
    """The value names an import clause brings in; names marked `type` are left out."""
    names = []
    for part in re.split(r"[{},]", clause):
        part = part.strip()
        if part and not part.startswith("type "):
            names.append(part.split(" as ")[0].strip())
    return names


def page_problems(root):
    problems = []
    page = root / PAGE
    for path in sorted(page.rglob("*")):
        if path.suffix not in PAGE_SUFFIXES or not path.is_file() or ".test." in path.name:
            continue
        if path.name.startswith("testSupport"):
            continue
        module = path.relative_to(page).with_suffix("").as_posix()
        for type_only, clause, source in IMPORT.findall(path.read_text(errors="replace")):
            if not source.startswith("."):
                continue
            target = (path.parent / source).resolve().relative_to(page.resolve()).as_posix()
            values = [] if type_only else imported_names(clause)
            if target == BRIDGE and module != DOOR and BRIDGE_ENGINE & set(values):
                problems.append(f"{PAGE}/{module} calls the bridge past {DOOR}.ts")
            if target == DOOR and not module.startswith(STORE) and values:
                problems.append(f"{PAGE}/{module} calls the back end from outside {STORE}; views go through the store")
            if module.startswith(TEXTS) and (target + "/").startswith(STORE):
                problems.append(f"{PAGE}/{module} imports {target}; the texts never depend on the store")
    return problems


def check(root):
    return library_problems(root) + page_problems(root)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("layering: every include and every CMake link points downward; the page calls the back end from its store only, and its texts stand below the store")
    return 0


if __name__ == "__main__":
    sys.exit(main())
