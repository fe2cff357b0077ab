"""The type hints (__init__.pyi) describe the module as it is: every public
name, and every function with the parameters it takes."""
import ast
import inspect
from pathlib import Path

import tervano


def stub_definitions() -> dict[str, ast.AST]:
    stub = ast.parse((Path(tervano.__file__).parent / "__init__.pyi").read_text())
    names = {}
    for node in stub.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names[node.name] = node
        elif isinstance(node, (ast.Assign, ast.AnnAssign)):
            for target in node.targets if isinstance(node, ast.Assign) else [node.target]:
                names[target.id] = node
    return names


def test_every_public_name_has_its_hints():
    assert set(tervano.__all__) - set(stub_definitions()) == set()


def test_every_function_is_hinted_with_its_parameters():
    stubs = stub_definitions()
    for name in tervano.__all__:
        function = getattr(tervano, name)
        if not inspect.isfunction(function):
            continue
        hinted = stubs[name].args
        assert [a.arg for a in hinted.args + hinted.kwonlyargs] == list(
            inspect.signature(function).parameters), name
