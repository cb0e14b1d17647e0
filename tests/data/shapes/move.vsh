!!ARBvp1.0
# Position times the matrix in registers 0 to 3 (one row of the transposed
# matrix per register), colour from register 4.
PARAM m[4] = { program.env[0..3] };
PARAM colour = program.env[4];
TEMP p;
DP4 p.x, vertex.position, m[0];
DP4 p.y, vertex.position, m[1];
DP4 p.z, vertex.position, m[2];
DP4 p.w, vertex.position, m[3];
DP4 result.position.x, state.matrix.program[0].row[0], p;
DP4 result.position.y, state.matrix.program[0].row[1], p;
DP4 result.position.z, state.matrix.program[0].row[2], p;
DP4 result.position.w, state.matrix.program[0].row[3], p;
MOV result.color, colour;
MOV result.texcoord[0], vertex.texcoord[0];
END
