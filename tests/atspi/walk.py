"""A screen reader user's walk through the program over AT-SPI, with the keyboard and the actions a
screen reader offers (never the mouse): choose the organization, choose the object, add a waste
kind from the catalogue, type its quantity into the yearly table, export the XML report.

    walk.py PROGRAM

Run by run-walk.sh inside a D-Bus session of its own on a virtual display; test_atspi checks the
register and the report afterwards. Exit status 0 when every step went as a user would expect, 1
with the step that did not, 77 when AT-SPI cannot be reached here.
"""
import os
import subprocess
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as e:
    print(f"skipped: no Python binding of AT-SPI (python3-gi, gir1.2-atspi-2.0): {e}")
    sys.exit(77)

WASTE_CODE = "47110101521"
WASTE_NAME = "Лампы ртутные, ртутно-кварцевые, люминесцентные, утратившие потребительские свойства"
GENERATED = "Образование отходов за отчетный год / 2"
AT_START = "Наличие отходов на начало отчетного года / 1"

RETURN, ESCAPE, DOWN, RIGHT, SHIFT_TAB = 0xFF0D, 0xFF1B, 0xFF54, 0xFF53, 0xFE20


class Failed(Exception):
    pass


def pump(seconds):
    """Waits, delivering the AT-SPI events that arrive meanwhile."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, find, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.1)
    raise Failed(f"{what}: not there after {timeout} s")


def key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
    pump(0.3)


def type_text(text):
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
    pump(0.3)


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def find_all(node, pred, depth=0):
    """Depth first; tables are not entered (the catalogue has thousands of cells)."""
    found = []
    try:
        if pred(node):
            found.append(node)
        if node.get_role_name() != "table" and depth < 16:
            for child in children(node):
                found += find_all(child, pred, depth + 1)
    except GLib.Error:
        pass  # a window that closed meanwhile
    return found


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "Valdor2TP":
            return app
    return None


def window_with_text(app, text):
    """A shown window of the program (not the main one) that says `text`."""
    for window in children(app):
        if window.get_role_name() == "frame" or not showing(window):
            continue
        if find_all(window, lambda n: text in (n.get_name() or "")):
            return window
    return None


def press(app, page, button, group):
    """What a screen reader does on "activate": the button's own action, on the ribbon page `page`.
    On a narrow window the button's group `group` may be collapsed: its drop-down button, named
    after the group, is pressed first and the button taken from the group's popup."""
    pages = find_all(app, lambda n: n.get_role_name() == "page tab" and n.get_name() == page
                     and n.get_child_count() > 0)
    if not pages:
        raise Failed(f"no ribbon page «{page}»")

    def shown(name):
        found = find_all(pages[0], lambda n: n.get_role_name() == "push button" and n.get_name() == name
                         and showing(n))
        return found[0] if found else None

    target = shown(button)
    if target is None and shown(group) is not None:
        print(f"collapsed group: {group}", flush=True)
        shown(group).do_action(0)
        pump(0.5)
        target = wait_for(f"the button «{button}» in the popup of «{group}»", lambda: shown(button), 5)
    if target is None:
        raise Failed(f"no button «{button}» on the page «{page}»")
    target.do_action(0)
    pump(0.5)


def yearly_table(app):
    """The table with a column for graph 2 of the year (the quarterly one has the quarter's)."""
    def yearly(n):
        if n.get_role_name() != "table":
            return False
        return GENERATED in [Atspi.Table.get_column_description(n, c) for c in range(Atspi.Table.get_n_columns(n))]
    tables = find_all(app, yearly)
    return tables[0] if tables else None


def column_of(table, title):
    for c in range(Atspi.Table.get_n_columns(table)):
        if Atspi.Table.get_column_description(table, c) == title:
            return c
    raise Failed(f"the yearly table has no column «{title}»")


def row_of(table, name):
    for r in range(Atspi.Table.get_n_rows(table)):
        if Atspi.Table.get_accessible_at(table, r, 0).get_name() == name:
            return r
    return None


def answer(app, text, keysym):
    box = wait_for(f"the box «{text}»", lambda: window_with_text(app, text))
    print(f"box: {text}", flush=True)
    key(keysym)
    wait_for(f"the box «{text}» closing", lambda: not window_with_text(app, text))
    return box


def walk(app, focused):
    # The organization manager comes up with the only organization highlighted; Enter chooses it.
    wait_for("the organization manager", lambda: window_with_text(app, "Менеджер организаций"), 30)
    key(RETURN)
    wait_for("the main window", lambda: find_all(app, lambda n: n.get_role_name() == "frame" and showing(n)
                                                 and "ООО" in (n.get_name() or "")), 15)

    # The tab of the yearly table, as a screen reader selects a tab.
    tabs = find_all(app, lambda n: n.get_role_name() == "page tab" and n.get_name() == "Форма 2-ТП (отходы)"
                    and n.get_child_count() == 0)
    if not tabs:
        raise Failed("no ribbon tab «Форма 2-ТП (отходы)»")
    tabs[0].do_action(0)
    pump(0.5)

    # The object: the picker's tree, Down from the organization to its object, Enter.
    press(app, "Форма 2-ТП (отходы)", "Выбрать объект", "Управление объектами")
    wait_for("the object picker", lambda: window_with_text(app, "Выбор объекта"))
    key(DOWN)
    key(RETURN)
    wait_for("the object picker closing", lambda: not window_with_text(app, "Выбор объекта"))

    # The waste kind: its code typed into the catalogue's code search, Enter adds it.
    press(app, "Форма 2-ТП (отходы)", "Добавить отход", "Управление отходами")
    wait_for("the catalogue", lambda: window_with_text(app, "Каталог отходов"))
    key(SHIFT_TAB)  # from the name search to the code search
    type_text(WASTE_CODE)
    pump(1)
    key(RETURN)
    table = wait_for("the yearly table", lambda: yearly_table(app))
    row = wait_for("the new row", lambda: row_of(table, WASTE_NAME))

    # Hidden key columns are not the table's: a row reads name, code, class, then the graphs.
    cells = [Atspi.Table.get_accessible_at(table, row, c).get_name() for c in range(3)]
    if cells != [WASTE_NAME, WASTE_CODE, "1"]:
        raise Failed(f"the row reads {cells}, not the waste name, code and class first")

    # The quantity: the screen reader moves the focus into the row, the keyboard goes on from there.
    start = column_of(table, AT_START)
    cell = Atspi.Table.get_accessible_at(table, row, start)
    actions = [cell.get_action_name(i) for i in range(cell.get_n_actions())]
    if "SetFocus" not in actions:
        raise Failed(f"a cell offers {actions}, no SetFocus")
    cell.do_action(actions.index("SetFocus"))
    pump(0.5)
    # Moving right is announced as the cell it reaches, graph 2 of the same row: the child the
    # announcement names is that cell (Qt's own numbering counted the hidden columns).
    focused.clear()
    key(RIGHT)
    wait_for("the focus announced", lambda: focused, 5)
    expected = Atspi.Table.get_accessible_at(table, row, column_of(table, GENERATED))
    if focused[-1].get_index_in_parent() != expected.get_index_in_parent():
        raise Failed(f"the focus was announced on child {focused[-1].get_index_in_parent()} "
                     f"«{focused[-1].get_name()}», not on graph 2 of the row (child "
                     f"{expected.get_index_in_parent()})")
    type_text("12,5")
    key(RETURN)
    wait_for("graph 2 stored as 12,500",
             lambda: Atspi.Table.get_accessible_at(table, row, column_of(table, GENERATED)).get_name() == "12,500")

    # The report, with the keyboard's answers to its boxes.
    press(app, "Форма 2-ТП (отходы)", "Сформировать отчет в XML", "Экспорт")
    answer(app, "Будет сформирован отчет по объекту", RETURN)
    answer(app, "XML отчет успешно сформирован. Открыть папку с отчетом?", ESCAPE)


def main():
    program = sys.argv[1]
    try:
        Atspi.init()
        Atspi.get_desktop(0).get_child_count()
    except GLib.Error as e:
        print(f"skipped: the AT-SPI bus cannot be reached: {e.message}")
        return 77
    focused = []

    def on_focus(event):
        try:
            if event.detail1 == 1 and event.source.get_role_name() == "table cell":
                focused.append(event.source)
        except GLib.Error:
            pass  # gone before it could be asked

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")

    started = subprocess.Popen([program], cwd=os.path.dirname(program))
    try:
        def shown():
            if started.poll() is not None:
                raise Failed(f"the program ended with status {started.returncode} before it showed")
            return application()

        app = wait_for("the program on the AT-SPI bus", shown, 30)
        walk(app, focused)
        print("walk: done", flush=True)
        return 0
    except Failed as e:
        print(f"walk: {e}", flush=True)
        return 1
    finally:
        started.terminate()  # ends as "Выход" does, without its question
        try:
            started.wait(15)
        except subprocess.TimeoutExpired:
            started.kill()
            started.wait()


if __name__ == "__main__":
    sys.exit(main())
