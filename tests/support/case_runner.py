"""The cases of a test script run one at a time by CTest: a registry of
named cases, the two ways a case ends early, and the run of one case with
the exit status CTest reads (0 passed, 1 failed, 77 skipped)."""

SKIP = 77

CASES = {}


def case(name):
    def register(fn):
        CASES[name] = fn
        return fn
    return register


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_case(name):
    """Runs the case `name`, prints how it ended and returns its exit status."""
    try:
        CASES[name]()
    except Skip as e:
        print("skipped: %s" % e)
        return SKIP
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    print("passed")
    return 0
