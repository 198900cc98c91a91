#!/usr/bin/env python3
"""Writes the reflection glue of UCLASS headers.

For each header Name.h it writes Name.generated.h (the GENERATED_BODY expansions) and Name.gen.cpp
(native entries, function and parameter descriptors, class construction and the deferred-registration
record) into the output folder.

Understood input: UCLASS() classes derived from a U class, with GENERATED_UCLASS_BODY() or
GENERATED_BODY(), and UFUNCTION(...) static member functions whose parameters and return value are
int32, float, bool or FVector. A parameter is in when passed by value or by const reference, out when
passed by non-const reference. Anything else is reported as "file:line: error: ..." with exit code 1.

Usage: HeaderTool.py --module MODULE --output-dir DIR HEADER [HEADER...]
"""

import argparse
import os
import re
import sys

# UFUNCTION specifiers understood; any other is an error rather than silently ignored.
FUNCTION_SPECIFIERS = {"BlueprintCallable", "BlueprintPure", "Category", "meta"}

# Parameter kinds: C++ type -> (property kind, thunk macro for in, thunk macro for out)
PARAM_TYPES = {
    "int32": ("Int", "P_GET_PROPERTY(UIntProperty, {name})", "P_GET_PROPERTY_REF(UIntProperty, {name})"),
    "float": ("Float", "P_GET_PROPERTY(UFloatProperty, {name})", "P_GET_PROPERTY_REF(UFloatProperty, {name})"),
    "bool": ("Bool", "P_GET_UBOOL({name})", "P_GET_UBOOL_REF({name})"),
    "FVector": ("Struct", "P_GET_STRUCT(FVector, {name})", "P_GET_STRUCT_REF(FVector, {name})"),
}


class HeaderError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind  # "id", "num", "str", "punct"
        self.text = text
        self.line = line

    def __repr__(self):
        return f"{self.text}@{self.line}"


TOKEN_RE = re.compile(
    r"""
    (?P<ws>[ \t\r\f\v]+)
  | (?P<nl>\n)
  | (?P<lcomment>//[^\n]*)
  | (?P<bcomment>/\*.*?\*/)
  | (?P<str>(?:L|u8|u|U)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>'(?:\\.|[^'\\\n])+')
  | (?P<id>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<num>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*)
  | (?P<punct>::|->|&&|\|\||<<|>>|[-+*/%&|^!~=<>?:;,.(){}\[\]\#])
    """,
    re.VERBOSE | re.DOTALL,
)


def tokenize(text):
    """Returns (tokens, includes): tokens outside preprocessor lines; includes as (line, path)."""
    tokens = []
    includes = []
    line = 1
    pos = 0
    at_line_start = True
    n = len(text)
    while pos < n:
        if at_line_start:
            m = re.match(r"[ \t]*#", text[pos:pos + 256])
            if m:
                # A preprocessor line, with its continuations.
                end = pos
                while True:
                    nl = text.find("\n", end)
                    if nl < 0:
                        nl = n
                    if nl > 0 and text[nl - 1] == "\\" and nl < n:
                        end = nl + 1
                        continue
                    break
                directive = text[pos:nl]
                inc = re.match(r'\s*#\s*include\s*[<"]([^>"]+)[>"]', directive)
                if inc:
                    includes.append((line, inc.group(1)))
                line += directive.count("\n")
                pos = nl
                continue
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise HeaderError(line, f"unexpected character '{text[pos]}'")
        kind = m.lastgroup
        value = m.group(kind)
        if kind == "nl":
            line += 1
            at_line_start = True
        elif kind in ("ws",):
            pass
        elif kind in ("lcomment", "bcomment"):
            line += value.count("\n")
        else:
            at_line_start = False
            tokens.append(Token("str" if kind == "chr" else kind, value, line))
        pos = m.end()
    return tokens, includes


class Cursor:
    def __init__(self, tokens, end_line):
        self.tokens = tokens
        self.pos = 0
        self.end_line = end_line

    def peek(self, offset=0):
        i = self.pos + offset
        return self.tokens[i] if i < len(self.tokens) else None

    def line(self):
        t = self.peek()
        return t.line if t else self.end_line

    def next(self):
        t = self.peek()
        if t is None:
            raise HeaderError(self.end_line, "unexpected end of file")
        self.pos += 1
        return t

    def accept(self, text):
        t = self.peek()
        if t is not None and t.text == text:
            self.pos += 1
            return True
        return False

    def expect(self, text, what=None):
        t = self.peek()
        if t is None or t.text != text:
            found = f"'{t.text}'" if t else "end of file"
            raise HeaderError(t.line if t else self.end_line, f"expected '{text}'{' ' + what if what else ''}, found {found}")
        self.pos += 1
        return t

    def expect_id(self, what):
        t = self.peek()
        if t is None or t.kind != "id":
            found = f"'{t.text}'" if t else "end of file"
            raise HeaderError(t.line if t else self.end_line, f"expected {what}, found {found}")
        self.pos += 1
        return t

    def balanced(self, open_text, close_text):
        """Consumes from an opening token to its matching close; returns the tokens in between."""
        start = self.expect(open_text)
        depth = 1
        inner = []
        while True:
            t = self.peek()
            if t is None:
                raise HeaderError(start.line, f"unmatched '{open_text}'")
            self.pos += 1
            if t.text == open_text:
                depth += 1
            elif t.text == close_text:
                depth -= 1
                if depth == 0:
                    return inner
            inner.append(t)


def split_top_level(tokens, sep=","):
    """Splits a token list at separators outside (), [], {} and <>."""
    parts = [[]]
    depth = 0
    for t in tokens:
        if t.text in ("(", "[", "{", "<"):
            depth += 1
        elif t.text in (")", "]", "}", ">"):
            depth -= 1
        if t.text == sep and depth == 0:
            parts.append([])
        else:
            parts[-1].append(t)
    if parts == [[]]:
        return []
    return parts


def unquote(token):
    if token.kind != "str" or not token.text.endswith('"'):
        raise HeaderError(token.line, f"expected a quoted text, found '{token.text}'")
    return token.text[token.text.index('"') + 1:-1]


def parse_specifiers(tokens, line):
    """Parses 'A, B = "x", meta = (K = "v", K2)' into a list of (line, key, value) and a meta dict."""
    specifiers = []
    meta = {}
    for part in split_top_level(tokens):
        if not part:
            raise HeaderError(line, "empty specifier")
        key = part[0]
        if key.kind != "id":
            raise HeaderError(key.line, f"expected a specifier name, found '{key.text}'")
        rest = part[1:]
        if not rest:
            specifiers.append((key.line, key.text, None))
            continue
        if rest[0].text != "=" or len(rest) < 2:
            raise HeaderError(key.line, f"malformed specifier '{key.text}'")
        value = rest[1:]
        if key.text.lower() == "meta":
            if value[0].text != "(" or value[-1].text != ")":
                raise HeaderError(key.line, "meta must be a parenthesised list")
            for entry in split_top_level(value[1:-1]):
                if not entry or entry[0].kind != "id":
                    raise HeaderError(key.line, "malformed meta entry")
                if len(entry) == 1:
                    meta[entry[0].text] = ""
                elif len(entry) == 3 and entry[1].text == "=":
                    meta[entry[0].text] = unquote(entry[2]) if entry[2].kind == "str" else entry[2].text
                else:
                    raise HeaderError(entry[0].line, f"malformed meta entry '{entry[0].text}'")
            specifiers.append((key.line, "meta", None))
        else:
            if len(value) != 1:
                raise HeaderError(key.line, f"malformed value of specifier '{key.text}'")
            specifiers.append((key.line, key.text, unquote(value[0]) if value[0].kind == "str" else value[0].text))
    return specifiers, meta


class Param:
    def __init__(self, name, cpp_type, is_out, has_default, line):
        self.name = name
        self.cpp_type = cpp_type
        self.is_out = is_out
        self.has_default = has_default
        self.line = line


class Function:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.params = []
        self.return_type = None
        self.blueprint_callable = False
        self.blueprint_pure = False
        self.access = "public"
        self.meta = {}

    def flags(self):
        flags = ["FUNC_Final", "FUNC_Native", "FUNC_Static"]
        flags.append({"public": "FUNC_Public", "protected": "FUNC_Protected", "private": "FUNC_Private"}[self.access])
        if self.blueprint_callable:
            flags.append("FUNC_BlueprintCallable")
        if self.blueprint_pure:
            flags.append("FUNC_BlueprintPure")
        if any(p.is_out for p in self.params):
            flags.append("FUNC_HasOutParms")
        if any(p.has_default for p in self.params) or any(k.startswith("CPP_Default_") for k in self.meta):
            flags.append("FUNC_HasDefaults")
        return flags


class ReflectedClass:
    def __init__(self, name, super_name, line):
        self.name = name
        self.super_name = super_name
        self.line = line
        self.body_line = None
        self.legacy_body = False
        self.has_constructor = False
        self.functions = []


def parse_param(tokens, line):
    has_default = False
    for i, t in enumerate(tokens):
        if t.text == "=":
            if i + 1 >= len(tokens):
                raise HeaderError(t.line, "missing default value")
            has_default = True
            tokens = tokens[:i]
            break
    if not tokens:
        raise HeaderError(line, "empty parameter")
    texts = [t.text for t in tokens]
    first = tokens[0].line
    is_const = False
    if texts[0] == "const":
        is_const = True
        texts = texts[1:]
    if len(texts) < 2 or not re.fullmatch(r"[A-Za-z_]\w*", texts[-1]):
        raise HeaderError(first, f"malformed parameter '{' '.join(t.text for t in tokens)}'")
    name = texts[-1]
    type_texts = texts[:-1]
    ref = False
    if type_texts[-1] in ("*", "&&"):
        raise HeaderError(first, f"parameter '{name}': {'pointer' if type_texts[-1] == '*' else 'rvalue reference'} parameters are not supported")
    if type_texts[-1] == "&":
        ref = True
        type_texts = type_texts[:-1]
    if len(type_texts) != 1 or type_texts[0] not in PARAM_TYPES:
        raise HeaderError(first, f"parameter '{name}': unsupported type '{' '.join(type_texts)}' (int32, float, bool or FVector)")
    if name == "ReturnValue":
        raise HeaderError(first, "a parameter may not be named 'ReturnValue'")
    return Param(name, type_texts[0], ref and not is_const, has_default, first)


def parse_function(cursor, specifier_tokens, ufunction_line, access):
    specifiers, meta = parse_specifiers(specifier_tokens, ufunction_line)
    decl_start = cursor.line()
    head = []
    while True:
        t = cursor.peek()
        if t is None:
            raise HeaderError(decl_start, "expected a function declaration after UFUNCTION")
        if t.text == "(":
            break
        if t.text in (";", "{", "}") or t.text in ("UFUNCTION", "UPROPERTY"):
            raise HeaderError(t.line, "expected a function declaration after UFUNCTION")
        head.append(cursor.next())
    if len(head) < 2 or head[-1].kind != "id":
        raise HeaderError(decl_start, "expected a function declaration after UFUNCTION")
    name = head[-1].text
    qualifiers = [t.text for t in head[:-1]]
    if "virtual" in qualifiers:
        raise HeaderError(decl_start, f"UFUNCTION '{name}' may not be virtual")
    if "static" not in qualifiers:
        raise HeaderError(decl_start, f"UFUNCTION '{name}' must be static")
    ret = [q for q in qualifiers if q not in ("static", "inline", "FORCEINLINE")]
    if ret != ["void"] and (len(ret) != 1 or ret[0] not in PARAM_TYPES):
        raise HeaderError(decl_start, f"UFUNCTION '{name}': unsupported return type '{' '.join(ret)}' (void, int32, float, bool or FVector)")
    function = Function(name, decl_start)
    function.return_type = None if ret == ["void"] else ret[0]
    function.access = access
    function.meta = meta
    param_tokens = cursor.balanced("(", ")")
    if [t.text for t in param_tokens] != ["void"]:
        for part in split_top_level(param_tokens):
            function.params.append(parse_param(part, decl_start))
    seen = set()
    for p in function.params:
        if p.name in seen:
            raise HeaderError(p.line, f"parameter '{p.name}' appears twice")
        seen.add(p.name)
    # Declaration end: ';' or an inline body.
    while True:
        t = cursor.peek()
        if t is None:
            raise HeaderError(decl_start, f"UFUNCTION '{name}': declaration does not end")
        if t.text == ";":
            cursor.next()
            break
        if t.text == "{":
            cursor.balanced("{", "}")
            cursor.accept(";")
            break
        if t.text in ("const", "override", "final"):
            raise HeaderError(t.line, f"UFUNCTION '{name}': unexpected '{t.text}' after a static function")
        raise HeaderError(t.line, f"UFUNCTION '{name}': expected ';' after the declaration, found '{t.text}'")
    for line, key, value in specifiers:
        if key not in FUNCTION_SPECIFIERS:
            raise HeaderError(line, f"UFUNCTION '{name}': unknown function specifier '{key}'")
        if key == "BlueprintCallable":
            if value is not None:
                raise HeaderError(line, "BlueprintCallable takes no value")
            function.blueprint_callable = True
        elif key == "BlueprintPure":
            if value is not None:
                raise HeaderError(line, "BlueprintPure takes no value")
            function.blueprint_callable = True
            function.blueprint_pure = True
    for key in meta:
        if key.startswith("CPP_Default_") and key[len("CPP_Default_"):] not in seen:
            raise HeaderError(ufunction_line, f"UFUNCTION '{name}': meta '{key}' names no parameter of the function")
    if function.blueprint_pure and function.return_type is None and not any(p.is_out for p in function.params):
        raise HeaderError(ufunction_line, f"UFUNCTION '{name}': BlueprintPure needs a return value or an out parameter")
    return function


def parse_class_body(cursor, cls):
    access = "private"
    while True:
        t = cursor.peek()
        if t is None:
            raise HeaderError(cls.line, f"class '{cls.name}' does not end")
        if t.text == "}":
            cursor.next()
            cursor.expect(";", f"after class '{cls.name}'")
            if cls.legacy_body and cls.has_constructor:
                raise HeaderError(cls.has_constructor, f"GENERATED_UCLASS_BODY() already declares the constructor of '{cls.name}'")
            return
        if t.text in ("public", "protected", "private") and cursor.peek(1) is not None and cursor.peek(1).text == ":":
            cursor.next()
            cursor.next()
            access = t.text
            continue
        if t.text in ("GENERATED_BODY", "GENERATED_UCLASS_BODY"):
            cursor.next()
            if cls.body_line is not None:
                raise HeaderError(t.line, f"class '{cls.name}' has more than one {t.text}()")
            if cursor.balanced("(", ")"):
                raise HeaderError(t.line, f"{t.text}() takes no arguments")
            cls.body_line = t.line
            cls.legacy_body = t.text == "GENERATED_UCLASS_BODY"
            access = "public" if cls.legacy_body else "private"
            continue
        if t.text == "UFUNCTION":
            cursor.next()
            if cls.body_line is None:
                raise HeaderError(t.line, f"UFUNCTION before the GENERATED_BODY() of class '{cls.name}'")
            specifier_tokens = cursor.balanced("(", ")")
            function = parse_function(cursor, specifier_tokens, t.line, access)
            if any(f.name == function.name for f in cls.functions):
                raise HeaderError(function.line, f"UFUNCTION '{function.name}' is declared twice")
            cls.functions.append(function)
            continue
        if t.text == "UPROPERTY":
            raise HeaderError(t.line, f"class '{cls.name}': reflected member properties are not supported")
        if t.text == "{":
            cursor.balanced("{", "}")
            continue
        if t.text == cls.name and cursor.peek(1) is not None and cursor.peek(1).text == "(" and \
                (cursor.pos == 0 or cursor.tokens[cursor.pos - 1].text != "~"):
            if not cls.has_constructor:
                cls.has_constructor = t.line
        cursor.next()


def parse_header(text, header_name):
    tokens, includes = tokenize(text)
    end_line = text.count("\n") + 1
    base = os.path.splitext(header_name)[0]
    generated = f"{base}.generated.h"
    gen_includes = [(line, path) for line, path in includes if path.endswith(".generated.h")]
    cursor = Cursor(tokens, end_line)
    classes = []
    while cursor.peek() is not None:
        t = cursor.next()
        if t.text in ("UFUNCTION", "UPROPERTY", "GENERATED_BODY", "GENERATED_UCLASS_BODY"):
            raise HeaderError(t.line, f"{t.text} outside a UCLASS")
        if t.text == "USTRUCT" or t.text == "UENUM" or t.text == "UINTERFACE":
            raise HeaderError(t.line, f"{t.text} is not supported")
        if t.text != "UCLASS":
            continue
        specifier_tokens = cursor.balanced("(", ")")
        specifiers, _ = parse_specifiers(specifier_tokens, t.line)
        for line, key, _ in specifiers:
            raise HeaderError(line, f"class specifier '{key}' is not supported")
        cursor.expect("class", "after UCLASS()")
        name_tok = cursor.expect_id("a class name")
        if name_tok.text.endswith("_API") and cursor.peek() is not None and cursor.peek().kind == "id":
            name_tok = cursor.expect_id("a class name")
        name = name_tok.text
        if not re.fullmatch(r"U[A-Z]\w*", name):
            raise HeaderError(name_tok.line, f"class name '{name}' must start with U and a capital letter")
        cursor.accept("final")
        if cursor.peek() is None or cursor.peek().text != ":":
            raise HeaderError(name_tok.line, f"class '{name}' must derive from a U class")
        cursor.next()
        cursor.expect("public", f"before the base class of '{name}'")
        super_tok = cursor.expect_id(f"the base class of '{name}'")
        if not re.fullmatch(r"U[A-Z]\w*", super_tok.text):
            raise HeaderError(super_tok.line, f"base class '{super_tok.text}' of '{name}' must be a U class")
        if cursor.peek() is not None and cursor.peek().text == ",":
            raise HeaderError(super_tok.line, f"class '{name}': more than one base class is not supported")
        if cursor.peek() is None or cursor.peek().text != "{":
            raise HeaderError(super_tok.line, f"expected '{{' after the base class of '{name}'")
        if any(c.name == name for c in classes):
            raise HeaderError(name_tok.line, f"class '{name}' is declared twice")
        cls = ReflectedClass(name, super_tok.text, t.line)
        cursor.next()
        parse_class_body(cursor, cls)
        if cls.body_line is None:
            raise HeaderError(cls.line, f"class '{name}' has no GENERATED_BODY() or GENERATED_UCLASS_BODY()")
        classes.append(cls)
    if not classes:
        raise HeaderError(1, "no UCLASS in this header")
    if not gen_includes or os.path.basename(gen_includes[-1][1]) != generated:
        raise HeaderError(classes[0].line, f"missing #include \"{generated}\"")
    if includes[-1][1] != gen_includes[-1][1]:
        raise HeaderError(includes[-1][0], f"#include \"{generated}\" must be the last #include of the header")
    if any(line > classes[0].line for line, _ in gen_includes):
        raise HeaderError(gen_includes[-1][0], f"#include \"{generated}\" must come before the first UCLASS")
    return classes


def file_id(module, base):
    return re.sub(r"\W", "_", f"{module}_{base}_h")


def parms_struct(cls, function):
    return f"{cls.name[1:]}_event{function.name}_Parms"


def param_flags(param):
    flags = ["CPF_Parm"]
    if param.is_out:
        flags.append("CPF_OutParm")
    flags.append("CPF_NativeAccessSpecifierPublic")
    return flags


def write_generated_header(module, base, classes):
    fid = file_id(module, base)
    out = []
    out.append(f"// Reflection glue for {base}.h, written by the header tool at build time. Do not edit.")
    out.append("#include \"UObject/ObjectMacros.h\"")
    out.append("#include \"UObject/ScriptMacros.h\"")
    out.append("")
    guard = f"KESTROVA_GENERATED_{fid}"
    out.append(f"#ifdef {guard}")
    out.append(f"#error \"{base}.generated.h already included, missing '#pragma once' in {base}.h\"")
    out.append("#endif")
    out.append(f"#define {guard}")
    out.append("")
    for cls in classes:
        out.append(f"class {cls.name};")
        out.append(f"UClass* Z_Construct_UClass_{cls.name}();")
    out.append("")
    out.append("#undef CURRENT_FILE_ID")
    out.append(f"#define CURRENT_FILE_ID {fid}")
    out.append("")
    for cls in classes:
        kind = "GENERATED_BODY_LEGACY" if cls.legacy_body else "GENERATED_BODY"
        lines = ["public:"]
        for function in cls.functions:
            lines.append(f"\tDECLARE_FUNCTION(exec{function.name});")
        lines.append(f"\tstatic void StaticRegisterNatives{cls.name}();")
        lines.append(f"\tfriend UClass* Z_Construct_UClass_{cls.name}();")
        lines.append(f"\tDECLARE_CLASS({cls.name}, {cls.super_name}, COMPILED_IN_FLAGS(0), CASTCLASS_None, TEXT(\"/Script/{module}\"), NO_API)")
        if cls.legacy_body:
            lines.append(f"\t{cls.name}(const FObjectInitializer& ObjectInitializer);")
            lines.append(f"\tDEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL({cls.name})")
            lines.append("public:")
        elif cls.has_constructor:
            lines.append(f"\tDEFINE_DEFAULT_CONSTRUCTOR_CALL({cls.name})")
            lines.append("private:")
        else:
            lines.append(f"\t{cls.name}(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get()) : Super(ObjectInitializer) {{}}")
            lines.append(f"\tDEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL({cls.name})")
            lines.append("private:")
        out.append(f"#define {fid}_{cls.body_line}_{kind} \\")
        out.append(" \\\n".join(lines))
        out.append("")
    return "\n".join(out) + "\n"


def write_gen_cpp(module, base, classes):
    package = f"/Script/{module}"
    out = []
    out.append(f"// Reflection glue for {base}.h, written by the header tool at build time. Do not edit.")
    out.append("#include \"UObject/GeneratedCppIncludes.h\"")
    out.append(f"#include \"{base}.h\"")
    out.append("")
    out.append(f"void EmptyLinkFunctionForGeneratedCode{re.sub(r'[^A-Za-z0-9_]', '_', base)}() {{}}")
    out.append("")
    names = {c.name for c in classes}
    for cls in classes:
        short = cls.name[1:]
        # Native entries: read the parameters in declaration order, finish the frame, call.
        for function in cls.functions:
            out.append(f"DEFINE_FUNCTION({cls.name}::exec{function.name})")
            out.append("{")
            args = []
            for p in function.params:
                kind, in_macro, out_macro = PARAM_TYPES[p.cpp_type]
                local = f"Z_Param_Out_{p.name}" if p.is_out else f"Z_Param_{p.name}"
                macro = out_macro if p.is_out else in_macro
                out.append(f"\t{macro.format(name=local)};")
                args.append(local)
            out.append("\tP_FINISH;")
            out.append("\tP_NATIVE_BEGIN;")
            call = f"{cls.name}::{function.name}({', '.join(args)})"
            if function.return_type:
                out.append(f"\t*({function.return_type}*)Z_Param__Result = {call};")
            else:
                out.append(f"\t{call};")
            out.append("\tP_NATIVE_END;")
            out.append("}")
            out.append("")
        out.append(f"void {cls.name}::StaticRegisterNatives{cls.name}()")
        out.append("{")
        if cls.functions:
            out.append(f"\tUClass* Class = {cls.name}::StaticClass();")
            out.append("\tstatic const FNameNativePtrPair Funcs[] = {")
            for function in cls.functions:
                out.append(f"\t\t{{ \"{function.name}\", &{cls.name}::exec{function.name} }},")
            out.append("\t};")
            out.append(f"\tFNativeFunctionRegistrar::RegisterFunctions(Class, Funcs, {len(cls.functions)});")
        out.append("}")
        out.append("")
        # Function descriptors: parameters at their offsets in a struct laid out like the call's block.
        for function in cls.functions:
            struct = parms_struct(cls, function)
            params = list(function.params)
            out.append(f"UFunction* Z_Construct_UFunction_{cls.name}_{function.name}()")
            out.append("{")
            if params or function.return_type:
                out.append(f"\tstruct {struct}")
                out.append("\t{")
                for p in params:
                    out.append(f"\t\t{p.cpp_type} {p.name};")
                if function.return_type:
                    out.append(f"\t\t{function.return_type} ReturnValue;")
                out.append("\t};")
                out.append("\tstatic const UE4CodeGen_Private::FPropertyParams Props[] = {")
                entries = [(p.name, p.cpp_type, param_flags(p)) for p in params]
                if function.return_type:
                    entries.append(("ReturnValue", function.return_type, ["CPF_Parm", "CPF_OutParm", "CPF_ReturnParm", "CPF_NativeAccessSpecifierPublic"]))
                for name, cpp_type, flags in entries:
                    kind = PARAM_TYPES[cpp_type][0]
                    struct_fn = "&TBaseStructure<FVector>::Get" if kind == "Struct" else "nullptr"
                    out.append(
                        f"\t\t{{ \"{name}\", EPropertyFlags({' | '.join(flags)}), UE4CodeGen_Private::EPropertyGenFlags::{kind}, "
                        f"(int32)offsetof({struct}, {name}), (int32)sizeof({cpp_type}), {struct_fn} }},")
                out.append("\t};")
                props, num, size, align = "Props", str(len(entries)), f"(int32)sizeof({struct})", f"(int32)alignof({struct})"
            else:
                props, num, size, align = "nullptr", "0", "0", "1"
            out.append("\tstatic const UE4CodeGen_Private::FFunctionParams FuncParams = {")
            out.append(f"\t\t&{cls.name}::StaticClass, \"{function.name}\", {props}, {num}, {size}, {align},")
            out.append(f"\t\tEFunctionFlags({' | '.join(function.flags())})")
            out.append("\t};")
            out.append("\tstatic UFunction* ReturnFunction = nullptr;")
            out.append("\tif (!ReturnFunction)")
            out.append("\t{")
            out.append("\t\tUE4CodeGen_Private::ConstructUFunction(ReturnFunction, FuncParams);")
            out.append("\t}")
            out.append("\treturn ReturnFunction;")
            out.append("}")
            out.append("")
        # The class: its package and base first, then its functions.
        out.append(f"UClass* Z_Construct_UClass_{cls.name}()")
        out.append("{")
        out.append("\tstatic UObject* (*const DependentSingletons[])() = {")
        if cls.super_name in names:
            out.append(f"\t\t[]() -> UObject* {{ return Z_Construct_UClass_{cls.super_name}(); }},")
        else:
            out.append(f"\t\t[]() -> UObject* {{ return {cls.super_name}::StaticClass(); }},")
        out.append(f"\t\t[]() -> UObject* {{ return CreatePackage(nullptr, TEXT(\"{package}\")); }},")
        out.append("\t};")
        if cls.functions:
            out.append("\tstatic const UE4CodeGen_Private::FClassFunctionLinkInfo FuncInfo[] = {")
            for function in cls.functions:
                out.append(f"\t\t{{ &Z_Construct_UFunction_{cls.name}_{function.name}, \"{function.name}\" }},")
            out.append("\t};")
            func_info, num_funcs = "FuncInfo", str(len(cls.functions))
        else:
            func_info, num_funcs = "nullptr", "0"
        out.append("\tstatic const UE4CodeGen_Private::FClassParams ClassParams = {")
        out.append(f"\t\t&{cls.name}::StaticClass, DependentSingletons, 2, {func_info}, {num_funcs}, CLASS_Native")
        out.append("\t};")
        out.append("\tstatic UClass* OuterClass = nullptr;")
        out.append("\tif (!OuterClass)")
        out.append("\t{")
        out.append("\t\tUE4CodeGen_Private::ConstructUClass(OuterClass, ClassParams);")
        out.append("\t}")
        out.append("\treturn OuterClass;")
        out.append("}")
        out.append("")
        out.append(f"IMPLEMENT_CLASS({cls.name}, 0);")
        out.append(f"static FCompiledInDefer Z_CompiledInDefer_UClass_{cls.name}(Z_Construct_UClass_{cls.name}, &{cls.name}::StaticClass, "
                   f"TEXT(\"{package}\"), TEXT(\"{cls.name}\"));")
        out.append("")
    return "\n".join(out)


def write_file(path, text):
    # Always rewritten, so the build sees the outputs newer than the header.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the reflection glue of UCLASS headers.")
    parser.add_argument("--module", required=True, help="module name; the package is /Script/<module>")
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("headers", nargs="+")
    args = parser.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z_]\w*", args.module):
        print(f"HeaderTool: error: module name '{args.module}' is not an identifier", file=sys.stderr)
        return 1
    os.makedirs(args.output_dir, exist_ok=True)
    results = []
    for header in args.headers:
        try:
            with open(header, "r", encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            print(f"{header}:1: error: cannot read the header ({e.strerror})", file=sys.stderr)
            return 1
        base = os.path.splitext(os.path.basename(header))[0]
        try:
            classes = parse_header(text, os.path.basename(header))
        except HeaderError as e:
            print(f"{header}:{e.line}: error: {e.message}", file=sys.stderr)
            return 1
        results.append((base, classes))
    for base, classes in results:
        write_file(os.path.join(args.output_dir, f"{base}.generated.h"), write_generated_header(args.module, base, classes))
        write_file(os.path.join(args.output_dir, f"{base}.gen.cpp"), write_gen_cpp(args.module, base, classes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
