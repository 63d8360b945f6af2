#!/usr/bin/env python3
"""The layering check finds an include of a library not named, a link that points up, and on the
page a call of the back end past its typed door or from outside the store, and texts that
depend on the store."""
import importlib.util
import pathlib
import shutil
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location("check_layering", ROOT / "scripts" / "check-layering.py")
check_layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layering)


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tree)
        for folder in ("src", "context", "frontend/assets"):
            shutil.copytree(ROOT / folder, self.tree / folder,
                            ignore=shutil.ignore_patterns("*.png", "*.ico", "node_modules"))

    def append(self, relative, text):
        with open(self.tree / relative, "a") as file:
            file.write(text)

    def test_the_tree_as_it_is_passes(self):
        self.assertEqual(check_layering.check(self.tree), [])

    def test_findings(self):
        cases = [
            # an include of a library the CMake list does not name
            ("src/platform/file_read.h", '#include "host/app_settings.h"\n',
             "src/platform/file_read.h includes host/app_settings.h of fm_host"),
            # the shell includes nothing of the dispatcher
            ("src/shell/gtk/app_window.h", '#include "dispatch/dispatcher.h"\n',
             "src/shell/gtk/app_window.h includes dispatch/dispatcher.h of fm_dispatch"),
            # a link that points up, named so that the include above it would pass
            ("src/platform/CMakeLists.txt", "target_link_libraries(fm_platform PRIVATE fm_host)\n",
             "fm_platform names fm_host, which is not below it"),
            # two libraries of one layer stand on neither
            ("src/host/CMakeLists.txt", "target_link_libraries(fm_host PRIVATE fm_fs_services)\n",
             "fm_host names fm_fs_services, which is not below it"),
            # a view that sends a command itself
            ("frontend/assets/components/statusBar/StatusBar.tsx", "import { call } from '../../backend';\n",
             "frontend/assets/components/statusBar/StatusBar calls the back end from outside store/"),
            ("frontend/assets/components/dialogs/PropertiesDialog.tsx",
             "import { type Commands, call as send } from '../../backend';\n",
             "frontend/assets/components/dialogs/PropertiesDialog calls the back end from outside store/"),
            # a module outside the store that a view could call the back end through
            ("frontend/assets/app/ghostTitle.ts", "import { call } from '../backend';\n",
             "frontend/assets/app/ghostTitle calls the back end from outside store/"),
            ("frontend/assets/icons/use_thumbnail.ts", "import { call } from '../backend';\n",
             "frontend/assets/icons/use_thumbnail calls the back end from outside store/"),
            # the texts reading the store, through its index or one of its files, for types alone too
            ("frontend/assets/i18n/useTranslator.ts", "import { useAppStore } from '../store';\n",
             "frontend/assets/i18n/useTranslator imports store; the texts never depend on the store"),
            ("frontend/assets/i18n/index.ts", "import type { ConfigState } from '../store/configSlice';\n",
             "frontend/assets/i18n/index imports store/configSlice; the texts never depend on the store"),
            # a module that sends commands past the typed door
            ("frontend/assets/store/tabsSlice.ts", "import {\n  invokeCommand,\n} from '../bridge';\n",
             "frontend/assets/store/tabsSlice calls the bridge past backend.ts"),
        ]
        for relative, text, finding in cases:
            with self.subTest(relative):
                original = (self.tree / relative).read_text()
                self.append(relative, text)
                problems = check_layering.check(self.tree)
                (self.tree / relative).write_text(original)
                self.assertTrue(any(p.startswith(finding) for p in problems), problems)


    def test_views_may_name_the_back_ends_types(self):
        for clause in ("import type { Commands } from '../../backend';\n",
                       "import { type Commands, type FailureKind } from '../../backend';\n"):
            with self.subTest(clause):
                relative = "frontend/assets/components/statusBar/StatusBar.tsx"
                original = (self.tree / relative).read_text()
                self.append(relative, clause)
                problems = check_layering.check(self.tree)
                (self.tree / relative).write_text(original)
                self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
