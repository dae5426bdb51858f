"""The JSON examples of Corva's documents: ```json fenced blocks of Markdown, and the documents
that begin with a line "{" in a manual page's .nf/.fi blocks."""


def markdown_examples(text):
    """(line, text) of each ```json fenced block."""
    examples = []
    block = None
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if block is None and stripped.startswith("```") and stripped[3:].strip().split(" ")[0] == "json":
            block = (number + 1, [])
        elif block is not None and stripped.startswith("```"):
            examples.append((block[0], "\n".join(block[1])))
            block = None
        elif block is not None:
            block[1].append(line)
    return examples


def manual_examples(text):
    """(line, text) of each JSON document in a manual page's .nf/.fi blocks: from a line that begins
    with "{" to the line that closes it, roff's \\- and \\e undone."""
    examples = []
    in_block = False
    current = None
    depth = 0
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith(".nf"):
            in_block = True
            continue
        if line.startswith(".fi"):
            in_block = False
        if not in_block or line.startswith("."):
            continue
        plain = line.replace("\\-", "-").replace("\\e", "\\")
        if current is None and plain.lstrip().startswith("{"):
            current = (number, [])
            depth = 0
        if current is not None:
            current[1].append(plain)
            depth += brace_depth(plain)
            if depth <= 0:
                examples.append((current[0], "\n".join(current[1])))
                current = None
    return examples


def brace_depth(line):
    """How many more braces the line opens than it closes, outside strings."""
    depth = 0
    in_string = False
    escaped = False
    for ch in line:
        if in_string:
            escaped = not escaped and ch == "\\"
            if ch == '"' and not escaped:
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
    return depth
